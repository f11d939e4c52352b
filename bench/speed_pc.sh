#!/bin/sh
# How close --speed=pc comes to the period's rule of thumb, an empty
# FOR-NEXT loop of 1000 turns in one second: times the loop of 3000 turns
# and of 1 turn (start-up, which includes the pacer's calibration) with
# hyperfine, and reports the seconds per 1000 turns from the difference;
# exits 1 outside 0.7 to 1.3 s. Also reports --speed=N against its N.
#   bench/speed_pc.sh [path/to/zezizav]
# Needs: hyperfine python3.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/zezizav}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
work=$(mktemp -d "${TMPDIR:-/tmp}/zzspeed.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '10 FOR I=1 TO 3000: NEXT\r\n' > LONG.BAS
printf '10 FOR I=1 TO 1: NEXT\r\n' > SHORT.BAS
printf '10 FOR I=1 TO 999: NEXT\r\n' > COUNT.BAS
hyperfine -N --runs "${RUNS:-5}" --export-json times.json \
  "$bin --speed=pc LONG.BAS" "$bin --speed=pc SHORT.BAS" "$bin --speed=500 COUNT.BAS" > /dev/null
python3 - times.json <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))['results']
per_1000 = (r[0]['median'] - r[1]['median']) / 3
print("--speed=pc: %.3f s per 1000 empty turns (start-up %.3f s)" % (per_1000, r[1]['median']))
print("--speed=500: %.3f s for 1000 statements (2.000 wanted)" % r[2]['median'])
sys.exit(0 if 0.7 <= per_1000 <= 1.3 else 1)
PY
