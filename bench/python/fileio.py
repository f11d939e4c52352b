# Sequential file written with print and read back as items and as lines (fileio.bas).
def num(n):
    return (" " if n >= 0 else "-") + str(abs(n)) + " "
def main():
    nr, nl, s = 80, 2000, 0.0
    for r in range(1, nr + 1):
        with open("BENCH.TXT", "w", newline="") as f:
            for i in range(1, nl + 1):
                f.write(num(i) + "," + "REC" + num((i + r) % 100) + "\r\n")
        with open("BENCH.TXT", "r", newline="") as f:
            for i in range(1, nl + 1):
                line = f.readline().rstrip("\r\n")
                a, b = line.split(",", 1)
                s += int(a) + len(b.strip())
        with open("BENCH.TXT", "r", newline="") as f:
            for line in f:
                line = line.rstrip("\r\n")
                s += len(line) + int(line[line.find("C") + 1:])
    print(int(s))
main()
