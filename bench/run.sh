#!/bin/sh
# Times the six workloads with our interpreter (batch mode), python3 and
# lua5.4 side by side with hyperfine, checks each program's checksum against
# programs/EXPECTED.txt, and prints median seconds, the ratios ours/python3
# and ours/lua5.4 from the same run, and our peak resident memory.
#   bench/run.sh [path/to/zezizav] [workload ...]
# Needs: hyperfine python3 lua5.4 (Debian packages of the same names).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/zezizav}
[ $# -gt 0 ] && shift
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
workloads=${*:-"sieve floatloop trig strings fileio calls"}
runs=${RUNS:-5}
for tool in hyperfine python3 lua5.4; do
  command -v $tool > /dev/null || { echo "bench/run.sh: $tool is missing (apt-get install $tool)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zzbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

median() {  # hyperfine JSON export -> median seconds of command $2
  python3 -c "import json,sys; print('%.4f' % json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['median'])" "$1" "$2"
}
checksum_ok() {  # name output
  python3 - "$here/programs/EXPECTED.txt" "$1" "$2" <<'PY'
import sys
table = {}
for line in open(sys.argv[1]):
    line = line.split('#')[0].split()
    if len(line) == 3:
        table[line[0]] = (float(line[1]), float(line[2]))
want, tol = table[sys.argv[2]]
got = None
for word in sys.argv[3].split():   # the checksum is the last number printed
    try:
        got = float(word)
    except ValueError:
        pass
if got is None:
    print("BAD(%s)" % sys.argv[3].strip()[-40:]); sys.exit()
ok = got == want if tol == 0 else abs(got - want) <= tol * abs(want)
print("ok" if ok else "BAD(%s)" % sys.argv[3].strip()[-40:])
PY
}

printf '%-10s %9s %9s %9s %9s %9s %8s %s\n' workload ours python3 lua5.4 ours/py ours/lua peakKB checksum
for w in $workloads; do
  bas=$here/programs/$w.bas
  out=$("$bin" "$bas" < /dev/null 2>&1 | tr -d '\r' || true)
  check=$(checksum_ok "$w" "$out")
  /usr/bin/time -o "$work/peak" -f '%M' "$bin" "$bas" < /dev/null > /dev/null 2>&1 || true
  peak=$(tail -1 "$work/peak")
  hyperfine -w 1 -r "$runs" --export-json "$work/$w.json" \
    "$bin $bas < /dev/null" "python3 $here/python/$w.py" "lua5.4 $here/lua/$w.lua" > /dev/null 2>&1 || {
      echo "$w: hyperfine failed" >&2; continue; }
  ours=$(median "$work/$w.json" 0); py=$(median "$work/$w.json" 1); lua=$(median "$work/$w.json" 2)
  rpy=$(python3 -c "print('%.3f' % ($ours / $py))")
  rlua=$(python3 -c "print('%.3f' % ($ours / $lua))")
  printf '%-10s %9s %9s %9s %9s %9s %8s %s\n' "$w" "$ours" "$py" "$lua" "$rpy" "$rlua" "$peak" "$check"
done
# Without a shell in between (-N), whose own start would dwarf ours;
# hyperfine gives the command an empty standard input.
hyperfine -N -w 3 -r 30 --export-json "$work/start.json" "$bin" > /dev/null 2>&1 \
  && echo "start-up to exit (zezizav < /dev/null): $(python3 -c "import json; print('%.2f ms' % (1000*json.load(open('$work/start.json'))['results'][0]['median']))")"
