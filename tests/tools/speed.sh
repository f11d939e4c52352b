#!/bin/sh
# --speed against the wall clock, kept robust on a loaded machine: pacing
# only ever adds sleeps, so only the lower bounds are checked strictly (the
# upper one is a hang guard). The precise check of --speed=pc, the empty
# loop within 30% of a second, is bench/speed_pc.sh. Pacing must change
# nothing but the time: the paced run prints what the full-speed run does.
#   speed.sh ZEZIZAV
set -u
. "$(dirname "$0")/harness.sh"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Runs PROGRAM.BAS with the options; sets $elapsed (ms) and leaves out.txt.
run() {
  start=$(now_ms)
  timeout 120 "$bin" "$@" PROGRAM.BAS < /dev/null > out.txt 2>&1
  status=$?
  elapsed=$(($(now_ms) - start))
  [ "$status" -eq 0 ] || fail "$*: status $status"
}

printf '10 FOR I=1 TO 1000: NEXT\r\n20 PRINT I\r\n' > PROGRAM.BAS
run --speed=pc
[ "$elapsed" -ge 700 ] || fail "--speed=pc: the empty loop of 1000 took ${elapsed} ms, under 700"
grep -q "1001" out.txt || fail "--speed=pc: the loop did not finish: $(cat out.txt)"

# FOR, 99 NEXTs and a PRINT are 101 statements: at 200 a second, half a
# second at least.
printf '10 FOR I=1 TO 99: NEXT\r\n20 PRINT I\r\n' > PROGRAM.BAS
run --speed=200
[ "$elapsed" -ge 480 ] || fail "--speed=200: 101 statements took ${elapsed} ms, under 480"

# TIMER keeps real time: twelve statements at 20 a second take 0.55 s.
printf '10 T=TIMER\r\n20 FOR I=1 TO 10: NEXT\r\n30 D=TIMER-T: IF D<0 THEN D=D+86400\r\n40 PRINT D>=.4\r\n' > PROGRAM.BAS
run --speed=20
grep -q -- "-1" out.txt || fail "--speed=20: TIMER did not move on in real time: $(cat out.txt)"

# The same transcript paced and unpaced.
cat > PROGRAM.BAS <<'PROG'
10 DIM A(20): FOR I=1 TO 20: A(I)=I*I: NEXT
20 S=0: FOR I=1 TO 20: S=S+A(I): NEXT: PRINT S; CHR$(201)
30 GOSUB 100: PRINT USING "##.##"; S/7
40 ON ERROR GOTO 200: ERROR 57
50 END
100 PRINT "sub": RETURN
200 PRINT "trapped"; ERR; ERL: RESUME NEXT
PROG
run --speed=100
cp out.txt paced.txt
[ "$elapsed" -ge 400 ] || fail "--speed=100: ${elapsed} ms for about 50 statements"
run
cmp -s paced.txt out.txt || fail "pacing changed the output: $(cat paced.txt) / $(cat out.txt)"

finish
