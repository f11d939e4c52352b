#!/bin/sh
# SDL2 stays unloaded in a batch run that sounds notes and copies them to a
# WAV file: its dozens of libraries would double the start-up time of every
# run. The dynamic loader's own trace (LD_DEBUG=files) lists each library
# loaded; skipped where the loader gives no trace.
#   lazy_sdl.sh ZEZIZAV
set -u
. "$(dirname "$0")/harness.sh"

printf '10 SOUND 440,2: BEEP: PLAY "L64CE"\r\n20 PRINT "played"\r\n' > PROGRAM.BAS
LD_DEBUG=files "$bin" --audio=OUT.WAV PROGRAM.BAS < /dev/null > out.txt 2> trace.txt
status=$?
grep -q 'file=libc\.so' trace.txt || { echo "no loader trace here: skipped"; exit 77; }
[ "$status" -eq 0 ] || fail "status $status: $(cat out.txt)"
grep -q played out.txt || fail "the program did not run: $(cat out.txt)"
grep 'file=libSDL2' trace.txt && fail "a batch run loaded SDL2"
# The notes reached the file all the same: more than the 44-byte header.
size=$(wc -c < OUT.WAV 2>/dev/null || echo 0)
[ "$size" -gt 44 ] || fail "OUT.WAV holds $size bytes"
finish
