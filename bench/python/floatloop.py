# Arithmetic with a subroutine call and five array stores per pass (floatloop.bas).
def sub():
    return None
def main():
    n = 3777777
    m = [0.0] * 6
    a = 0.0
    for k in range(1, n + 1):
        a = k / 2 * 3 + 4 - 5
        sub()
        for l in range(1, 6):
            m[l] = a
    print(int(a // 1))
main()
