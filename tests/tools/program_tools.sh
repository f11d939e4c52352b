#!/bin/sh
# --list and --convert against the interpreter's own SAVE: every golden
# program in tests/programs, loaded and saved by a batch run in both
# formats, must list and convert to exactly those bytes, and back again;
# then the errors: no program, a truncated one, a line without a number,
# each with status 1, a message, and no OUT file written or changed.
#   program_tools.sh ZEZIZAV TESTS_DIR
set -u
programs=$(cd "$2" && pwd)/programs
. "$(dirname "$0")/harness.sh"

count=0
for program in $(find "$programs" -name '*.bas' | sort); do
  rm -f ./*.BAS ./*.txt
  cp "$program" P.BAS
  printf 'LOAD "P"\r\nSAVE "B"\r\nSAVE "A",A\r\n' | "$bin" > /dev/null 2>&1
  if [ ! -s B.BAS ] || [ ! -s A.BAS ]; then
    fail "$program: the batch run saved nothing"
    continue
  fi
  count=$((count + 1))
  # The listing is the text file without its closing byte 26, a line feed
  # inside a line without the carriage return the file gives it.
  perl -0777 -pe 's/\n\r/\n/g; s/\x1a\z//' A.BAS > listing.txt
  for source in P.BAS A.BAS B.BAS; do
    "$bin" --list "$source" > list.txt || fail "$program: --list $source failed"
    cmp -s list.txt listing.txt || fail "$program: --list $source differs from SAVE ,A"
    "$bin" --convert=ascii "$source" TA.BAS || fail "$program: --convert=ascii $source failed"
    cmp -s TA.BAS A.BAS || fail "$program: --convert=ascii $source differs from SAVE ,A"
    "$bin" --convert=tokenised "$source" TB.BAS || fail "$program: --convert=tokenised $source failed"
    cmp -s TB.BAS B.BAS || fail "$program: --convert=tokenised $source differs from SAVE"
  done
  # Text to tokenised and back, and the other way round.
  "$bin" --convert=tokenised A.BAS R1.BAS && "$bin" --convert=ascii R1.BAS R2.BAS &&
    cmp -s R2.BAS A.BAS || fail "$program: text round trip changed the file"
  "$bin" --convert=ascii B.BAS R3.BAS && "$bin" --convert=tokenised R3.BAS R4.BAS &&
    cmp -s R4.BAS B.BAS || fail "$program: tokenised round trip changed the file"
done
[ "$count" -gt 0 ] || fail "no program was tried"

# Each case: a file that is no whole program. Both tools refuse it with
# status 1 and a message naming the file; OUT keeps what it held.
printf '10 PRINT "A"\r\n20 GOTO 10\r\n' > GOOD.BAS
"$bin" --convert=tokenised GOOD.BAS WHOLE.BAS || fail "cannot make a tokenised file"
size=$(wc -c < WHOLE.BAS)
head -c $((size - 6)) WHOLE.BAS > CUT.BAS
printf '\375\0\0\0\0\3\0abc\032' > IMAGE.BAS
printf '10 PRINT "A"\r\nPRINT "B"\r\n' > DIRECT.BAS
printf '10 REM %0300d\r\n' 0 > LONG.BAS
mkdir DIR.BAS
for bad in CUT.BAS IMAGE.BAS DIRECT.BAS LONG.BAS DIR.BAS MISSING.BAS; do
  for tool in --list --convert=ascii --convert=tokenised; do
    echo "old contents" > OUT.BAS
    if [ "$tool" = --list ]; then
      "$bin" "$tool" "$bad" > out.txt 2> err.txt
    else
      "$bin" "$tool" "$bad" OUT.BAS > out.txt 2> err.txt
    fi
    status=$?
    [ "$status" -eq 1 ] || fail "$tool $bad: status $status, not 1"
    grep -q "^zezizav: .*$bad" err.txt || fail "$tool $bad: no message naming the file: $(cat err.txt)"
    [ ! -s out.txt ] || fail "$tool $bad: wrote to standard output"
    [ "$(cat OUT.BAS)" = "old contents" ] || fail "$tool $bad: OUT changed"
    leftovers=$(ls | grep -c '^OUT\.BAS\.')
    [ "$leftovers" -eq 0 ] || fail "$tool $bad: left a temporary file"
  done
done
"$bin" --list CUT.BAS 2>&1 | grep -q "truncated" || fail "CUT.BAS: the message does not say truncated"
"$bin" --list DIRECT.BAS 2>&1 | grep -q "Direct statement in file" || fail "DIRECT.BAS: wrong message"

# LIST's own form on the console: the line feed inside a line alone.
printf '10 A=1:\nB=2\r20 PRINT A;B\r\n' > MIX.BAS
"$bin" --list MIX.BAS > list.txt
printf '10 A=1:\nB=2\r\n20 PRINT A;B\r\n' | cmp -s - list.txt || fail "--list MIX.BAS: $(od -c list.txt)"

# A wrong count of names is a usage error.
"$bin" --list > /dev/null 2>&1
[ $? -eq 2 ] || fail "--list without FILE is not status 2"
"$bin" --convert=ascii GOOD.BAS > /dev/null 2>&1
[ $? -eq 2 ] || fail "--convert without OUT is not status 2"
"$bin" --convert=text GOOD.BAS X.BAS > /dev/null 2>&1
[ $? -eq 2 ] || fail "--convert=text is not a usage error"

finish "$count programs"
