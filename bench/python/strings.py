# String building with str/slices/find (strings.bas; STR$ has a sign position).
def strs(n):
    return (" " if n >= 0 else "-") + str(abs(n))
def main():
    nr, c, s = 250, 0, ""
    for r in range(1, nr + 1):
        for i in range(1, 1001):
            a = strs(i + r)
            b = a[1:] + "-" + a[-2:] + a[:2]
            s = s + b
            if len(s) > 200:
                s = s[len(s) - 120:]
            p = s.find("-" + a[2:3]) + 1
            c = (c + p + len(s) + len(b)) % 30011
    print(c)
main()
