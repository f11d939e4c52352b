# Sieve of Eratosthenes, 8190 flags, 700 passes (same algorithm as sieve.bas).
def main():
    n, size, total = 700, 8190, 0.0
    flags = [0] * 8192
    for _ in range(n):
        count = 0
        for i in range(size + 1):
            flags[i] = 1
        for i in range(size + 1):
            if flags[i] == 0:
                continue
            prime = i + i + 3
            k = i + prime
            while k <= size:
                flags[k] = 0
                k += prime
            count += 1
        total += count
    print(int(total))
main()
