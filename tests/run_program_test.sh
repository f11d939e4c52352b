#!/bin/sh
# Runs one golden program test and compares its transcript byte for byte.
#   NAME.bas       the program, run as `zezizav NAME.bas` (batch mode)
#   NAME.session   instead of a program: lines typed at the prompt (stdin)
#   NAME.keys      alone (no .bas, no .session): a typed session given as
#                  keystrokes, with the console counting as not redirected
#   NAME.in        optional standard input for a .bas run
#   NAME.keys      optional keystrokes, passed with --keys-file
#   NAME.args      optional extra command-line arguments (one line, shell words)
#   NAME.files/    optional fixture files copied into the scratch directory
#   NAME.after     optional shell commands run in the scratch directory
#                  afterwards; their output is appended to the transcript
#   NAME.expected  the expected transcript
# Every run happens in a fresh scratch directory, so file tests start clean.
set -u
bin=$1
src=$2
dir=$(cd "$(dirname "$src")" && pwd)
file=$(basename "$src")
name=${file%.*}
base=$dir/$name
expected=$base.expected

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zztest.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
[ -d "$base.files" ] && cp -R "$base.files/." "$scratch/"
cd "$scratch" || exit 2

args=""
[ -f "$base.args" ] && args=$(cat "$base.args")
keys=""
[ -f "$base.keys" ] && keys="--keys-file=$base.keys"

case "$file" in
  *.keys)
    # shellcheck disable=SC2086
    timeout 60 "$bin" $keys $args < /dev/null > "$scratch/.transcript" 2>&1 ;;
  *.session)
    # shellcheck disable=SC2086
    timeout 60 "$bin" $keys $args < "$src" > "$scratch/.transcript" 2>&1 ;;
  *)
    input=/dev/null
    [ -f "$base.in" ] && input=$base.in
    # shellcheck disable=SC2086
    timeout 60 "$bin" $keys $args "$src" < "$input" > "$scratch/.transcript" 2>&1 ;;
esac
status=$?
if [ -f "$base.after" ]; then
  sh "$base.after" >> "$scratch/.transcript" 2>&1
fi
if [ $status -eq 124 ]; then
  echo "timed out"
  exit 1
fi
if [ ! -f "$expected" ]; then
  echo "missing $expected; the transcript was:"
  cat "$scratch/.transcript"
  exit 1
fi
if ! cmp -s "$expected" "$scratch/.transcript"; then
  echo "transcript differs from $expected (- expected, + actual):"
  diff -u "$expected" "$scratch/.transcript" | cat -A | head -80
  exit 1
fi
exit 0
