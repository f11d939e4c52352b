# User functions, three levels of nested calls, while loops (calls.bas).
def fnh(x): return (x * 31 + 7) % 1009
def fnsq(x): return x * x % 1000
def fnmx(x, y): return x if x > y else y
g = {"a": 0, "b": 0, "c": 0, "j": 0, "r": 0}
def level3():
    k = 0
    while k < 3:
        k += 1
        g["b"] = (g["b"] + fnh(k + g["a"])) % 1000
def level2():
    g["b"] = fnsq(g["a"] % 181)
    level3()
def level1():
    g["a"] = fnh((g["j"] + g["r"]) % 1000)
    level2()
    g["c"] = (g["c"] + fnmx(g["a"], g["b"])) % 30011
def main():
    for r in range(1, 801):
        g["r"] = r
        j = 0
        while j < 1000:
            j += 1
            g["j"] = j
            level1()
    print(g["c"])
main()
