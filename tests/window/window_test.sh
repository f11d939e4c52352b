#!/bin/sh
# The window shows what the program drew, pixel for pixel, and its close
# box ends the interpreter as SYSTEM does. Run under xvfb-run:
#   window_test.sh ZEZIZAV
# 1. The program runs without a window and its picture is dumped: the
#    reference. 2. It runs in a window (the page's own pixels, scale 1):
#    screenshots are taken until one equals the reference (waiting, with a
#    generous limit, for the window to show it rather than for a time).
#    3. Keys typed in the window reach INKEY$ as the PC's codes.
#    4. The close box is pressed: the interpreter must end normally, with
#    the file it left open written out and closed, and dump the same page.
set -u
bin=$1
# In the sanitizer build the display libraries (X11, Mesa) keep memory to
# the end that the leak check would count against us.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zzwindow.XXXXXX")
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
cp "$here/window_picture.bas" .

fail() {
  echo "window test: $*"
  exit 1
}

"$bin" --interface=none --dump-screen=reference.png window_picture.bas < /dev/null > batch.txt 2>&1
[ -f reference.png ] || fail "no reference dump: $(cat batch.txt)"
rm -f READY OUT.TXT

"$bin" --interface=window --scale=1 --square-pixels --dump-screen=closed.png window_picture.bas \
  < /dev/null > window.txt 2>&1 &
pid=$!
# The program makes READY once it has drawn; the window then has it to show.
tries=0
while [ ! -f READY ]; do
  tries=$((tries + 1))
  [ $tries -gt 600 ] && fail "the program never got ready: $(cat window.txt)"
  kill -0 "$pid" 2>/dev/null || fail "the interpreter ended early: $(cat window.txt)"
  sleep 0.1
done
id=$(timeout 30 xdotool search --sync --name '^ZE-ZIZAV$' | head -n 1)
[ -n "$id" ] || fail "no window"
tries=0
while :; do
  if import -window "$id" shot.png 2> /dev/null &&
     [ "$(compare -metric AE shot.png reference.png null: 2>&1)" = "0" ]; then
    break
  fi
  tries=$((tries + 1))
  [ $tries -gt 300 ] && fail "the window never showed the picture ($(compare -metric AE shot.png reference.png null: 2>&1) pixels differ)"
  sleep 0.1
done

# Keys reach INKEY$ as the PC's codes: Ctrl+Left, Up, Alt+A, F11,
# Shift+F12 and q (the file's lines end with CR LF and it may end with the
# byte 26).
xdotool key --window "$id" ctrl+Left Up alt+a F11 shift+F12 q
printf ' 2  0  115 \n 2  0  72 \n 2  0  30 \n 2  0  133 \n 2  0  136 \n 1  113  0 \n' > want_keys.txt
tries=0
until tr -d '\r\032' < KEYS.TXT 2> /dev/null | cmp -s - want_keys.txt; do
  tries=$((tries + 1))
  [ $tries -gt 300 ] && fail "the keys arrived as: $(cat KEYS.TXT 2> /dev/null)"
  sleep 0.1
done

python3 "$here/close_window.py" "$id" || fail "cannot press the close box"
wait "$pid"
status=$?
pid=""
[ $status -eq 0 ] || fail "the interpreter ended with status $status: $(cat window.txt)"
# Closed, the file ends with the end-of-file byte 26.
printf 'written before the close box\032' > want.txt
cmp -s OUT.TXT want.txt || fail "OUT.TXT holds: $(od -c OUT.TXT)"
[ "$(compare -metric AE closed.png reference.png null: 2>&1)" = "0" ] || fail "the dump at the close differs"
echo "window test passed"
