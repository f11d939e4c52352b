# Transcendental functions in a loop (trig.bas).
import math
def main():
    n = 1500000
    s = 0.0
    for k in range(1, n + 1):
        x = k / n
        a = x ** 1.5
        b = math.log(k)
        c = math.sin(k)
        d = math.sqrt(x)
        e = math.exp(x)
        s += a + b + c + d + e
    print(math.floor(10 * s))
main()
