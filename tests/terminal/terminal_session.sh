#!/bin/sh
# The real terminal frontend in a terminal emulator (tmux): start the
# interpreter full screen, type at it, read what the terminal shows, and
# check the terminal is given back on each way out. Every wait polls the
# pane for what it expects, with a generous overall limit; nothing relies on
# how fast the machine is.
#   terminal_session.sh ZEZIZAV
# Exit status 77 (skipped) when tmux is not installed.
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v tmux > /dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
sock=""
failures=0
export LC_ALL=C.UTF-8
unset TMUX
trap '[ -n "$sock" ] && tmux -L "$sock" kill-server > /dev/null 2>&1; rm -rf "$work"' EXIT INT TERM

printf 'set -g remain-on-exit on\nset -g status off\n' > "$work/tmux.conf"

tm() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
pane() { tm capture-pane -p -t zz; }
show() { tm display-message -p -t zz "$1"; }
fail() {
  echo "FAIL [$scenario]: $*"
  echo "--- the pane shows:"
  pane
  echo "---"
  failures=$((failures + 1))
}

# Polls until the condition (a shell command) holds; 60 s at most, and no
# longer than the interpreter lives unless its end is what is awaited.
wait_until() {
  limit=$(($(date +%s) + 60))
  while ! eval "$1" > /dev/null 2>&1; do
    if [ "$(date +%s)" -ge "$limit" ]; then
      fail "timed out waiting for: $1"
      return 1
    fi
    if [ "${2:-}" != ending ] && [ -e "$work/run/status" ]; then
      fail "the interpreter ended (status $(cat "$work/run/status")) while waiting for: $1"
      return 1
    fi
    sleep 0.05
  done
  return 0
}

# The pane runs the interpreter between two notes of the terminal's modes,
# keeps its exit status, and then stays alive (a dead pane shows no cursor).
cat > "$work/run.sh" << 'WRAP'
#!/bin/sh
stty -g > modes.before
sh -c 'echo $$ > pid; exec env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color LC_ALL=C.UTF-8 "$0" "$@"' "$@"
echo $? > status
stty -g > modes.after
exec cat
WRAP

# Starts the interpreter (with --interface=terminal unless other options are
# given) in a fresh 80x25 terminal and waits until it has taken the
# alternate screen.
# Each scenario has a tmux server of its own: a new one never meets the
# previous one still shutting down.
start() {
  scenario=$1
  [ -n "$sock" ] && tm kill-server > /dev/null 2>&1
  sock="zz-terminal-test-$$-$scenario"
  rm -rf "$work/run"
  mkdir "$work/run"
  shift
  [ $# -eq 0 ] && set -- --interface=terminal
  tm new-session -d -s zz -x 80 -y 25 -c "$work/run" "sh '$work/run.sh' '$bin' $*"
  wait_until '[ -s "$work/run/pid" ] && [ "$(show "#{alternate_on}")" = 1 ]'
  pid=$(cat "$work/run/pid")
}

# The interpreter has ended with a status matching the pattern and left the
# terminal as it found it: main screen, cursor shown, the same modes.
check_restored() {
  wait_until '[ -s "$work/run/modes.after" ]' ending || return
  status=$(cat "$work/run/status")
  eval "case \$status in $1) ;; *) fail \"exit status \$status, not $1\" ;; esac"
  [ "$(show '#{alternate_on}')" = 0 ] || fail "still on the alternate screen after the end"
  [ "$(show '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
  cmp -s "$work/run/modes.before" "$work/run/modes.after" || fail "terminal modes not restored"
}

# Typed keys reach the line reader whether or not the screen shows them yet.
type_line() { tm send-keys -t zz -l "$1"; tm send-keys -t zz Enter; }

# --- SYSTEM gives the terminal back and ends with status 0.
start system
type_line 'SYSTEM'
check_restored 0

# The pane shows a line holding exactly `text` (fixed string).
shows_line() { pane | grep -qxF -- "$1"; }
cursor_row() { show '#{cursor_y}'; }

# --- What the screen shows: code page 437 glyphs and colours, keys that
# the BIOS reports as extended codes, function keys, Break, a graphics mode.
start screen
wait_until 'pane | grep -q "^Ok"'
type_line '10 COLOR 14,1:PRINT CHR$(201);CHR$(205);"BOX";CHR$(1);CHR$(3)'
type_line 'RUN'
wait_until 'shows_line "╔═BOX☺♥"'
# Yellow on blue, in the terminal's 256 colours.
tm capture-pane -p -e -t zz | grep -F 'BOX' | grep -F '38;5;227' | grep -qF '48;5;19' ||
  fail "the box line is not yellow on blue"
# F1 types LIST; Enter lists the program.
type_line 'CLS'
wait_until '! pane | grep -q "BOX"'
tm send-keys -t zz F1 Enter
wait_until 'pane | grep -q "^10 COLOR 14,1:PRINT"'
# Up moves the cursor one row.
row=$(cursor_row)
tm send-keys -t zz Up
wait_until '[ "$(cursor_row)" -eq $((row - 1)) ]'
tm send-keys -t zz Down
wait_until '[ "$(cursor_row)" -eq "$row" ]'
# Keys as a program reads them: Ctrl+Left, Shift+F1, Alt+A.
type_line 'NEW'
type_line '10 PRINT "WAITING"'
type_line '20 FOR I=1 TO 3'
type_line '30 A$=INKEY$:IF A$="" THEN 30'
type_line '40 K$=K$+STR$(LEN(A$))+STR$(ASC(RIGHT$(A$,1)))'
type_line '50 NEXT:PRINT "KEYS";K$'
type_line 'RUN'
wait_until 'shows_line "WAITING"'
tm send-keys -t zz C-Left S-F1 M-a
wait_until 'shows_line "KEYS 2 115 2 84 2 30"'
# Ctrl+C stops a running program.
type_line '10 PRINT "LOOPING"'
type_line '20 GOTO 20'
type_line 'RUN'
wait_until 'shows_line "LOOPING"'
tm send-keys -t zz C-c
wait_until 'shows_line "Break in 20"'
# A terminal too small for the screen says so until it is enlarged.
tm resize-window -t zz -x 60 -y 20
wait_until 'pane | grep -q "this screen needs 80x25"'
tm resize-window -t zz -x 80 -y 25
wait_until 'shows_line "Break in 20"'
# SHELL's child gets the terminal as the user had it; afterwards the screen
# is back.
type_line 'SHELL "stty -g > modes.child; echo ON THE MAIN SCREEN; echo CHILD > child.txt"'
wait_until '[ -s "$work/run/child.txt" ] && [ "$(show "#{alternate_on}")" = 1 ]'
wait_until 'shows_line "Break in 20"'
cmp -s "$work/run/modes.before" "$work/run/modes.child" || fail "SHELL's child got other terminal modes"
tm capture-pane -p -a -t zz | grep -q "^ON THE MAIN SCREEN" || fail "SHELL's child did not write on the main screen"
# A graphics mode shows its text as characters.
type_line 'SCREEN 2:PRINT "IN GRAPHICS ";CHR$(201)'
wait_until 'shows_line "IN GRAPHICS ╔"'
type_line 'SYSTEM'
check_restored 0

# --- Without --interface, a terminal (and no display) gets the full screen.
start default --mount=D:=.
type_line 'SYSTEM'
check_restored 0

# --- A paste far longer than the BIOS key buffer loses nothing: eight lines
# of 249 characters reach LINE INPUT whole and in order.
start paste
wait_until 'pane | grep -q "^Ok"'
type_line '10 OPEN "O",1,"OUT.TXT":FOR N=1 TO 8:LINE INPUT A$:PRINT #1,A$:NEXT:CLOSE'
type_line 'RUN'
awk 'BEGIN { a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.;:!?"
  for (n = 1; n <= 8; n++) { line = ""
    for (i = 0; i < 249; i++) line = line substr(a, (i * n + n) % length(a) + 1, 1)
    print line } }' > "$work/pasted.txt"
tm set-buffer -- "$(cat "$work/pasted.txt")"
tm paste-buffer -t zz
tm send-keys -t zz Enter
wait_until 'pane | grep -q "^Ok" && [ -s "$work/run/OUT.TXT" ] && [ "$(tail -c 1 "$work/run/OUT.TXT")" = "$(printf "\032")" ]'
{ sed 's/$/\r/' "$work/pasted.txt"; printf '\032'; } | cmp -s - "$work/run/OUT.TXT" ||
  fail "the pasted lines did not arrive whole: $(head -c 300 "$work/run/OUT.TXT")"
type_line 'SYSTEM'
check_restored 0

# --- A terminal that hangs up: the files a running program has open are
# written out and closed, and the terminal modes are put back.
start hangup
type_line '10 OPEN "O",1,"OUT.TXT":PRINT #1,"SAVED"'
type_line '20 OPEN "O",2,"READY":CLOSE 2'
type_line '30 GOTO 30'
type_line 'RUN'
wait_until '[ -e "$work/run/READY" ]'
kill -HUP "$pid"
check_restored $((128 + 1))
printf 'SAVED\r\n\032' | cmp -s - "$work/run/OUT.TXT" || fail "OUT.TXT not written out on SIGHUP"

# --- SIGTERM and a crash give the terminal back too. (Under the address
# sanitizer a segmentation fault is its report and exit status 1.)
start SIGTERM
kill -TERM "$pid"
check_restored $((128 + 15))
start SIGSEGV
kill -SEGV "$pid"
check_restored "$((128 + 11))|1"
start SIGABRT
kill -ABRT "$pid"
check_restored $((128 + 6))

tm kill-server > /dev/null 2>&1
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "terminal sessions passed"
