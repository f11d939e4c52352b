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
sock="zz-terminal-test-$$"
failures=0
export LC_ALL=C.UTF-8
trap 'tmux -L "$sock" kill-server > /dev/null 2>&1; rm -rf "$work"' EXIT INT TERM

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
# longer than the interpreter lives unless its end is awaited.
wait_until() {
  limit=$(($(date +%s) + 60))
  while ! eval "$1" > /dev/null 2>&1; do
    if [ "$(date +%s)" -ge "$limit" ]; then
      fail "timed out waiting for: $1"
      return 1
    fi
    if [ "${2:-}" != ending ] && [ "$(show '#{pane_dead}')" = 1 ]; then
      fail "the interpreter ended (status $(show '#{pane_dead_status}')) while waiting for: $1"
      return 1
    fi
    sleep 0.05
  done
  return 0
}

# Starts the interpreter in a fresh 80x25 terminal and waits until it has
# taken the alternate screen.
start() {
  scenario=$1
  tm kill-server > /dev/null 2>&1
  rm -rf "$work/run"
  mkdir "$work/run"
  tm new-session -d -s zz -x 80 -y 25 -c "$work/run" \
    "exec env TERM=xterm-256color LC_ALL=C.UTF-8 '$bin' --interface=terminal"
  wait_until '[ "$(show "#{alternate_on}")" = 1 ]'
}

# The interpreter has ended and left the terminal as it found it: main
# screen, cursor shown.
check_restored() {
  wait_until '[ "$(show "#{pane_dead}")" = 1 ]' ending || return
  [ "$(show '#{alternate_on}')" = 0 ] || fail "still on the alternate screen after the end"
  [ "$(show '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}

# Typed keys reach the line reader whether or not the screen shows them yet.
type_line() { tm send-keys -t zz -l "$1"; tm send-keys -t zz Enter; }

# --- SYSTEM gives the terminal back and ends with status 0.
start system
type_line 'SYSTEM'
check_restored
[ "$(show '#{pane_dead_status}')" = 0 ] || fail "exit status $(show '#{pane_dead_status}'), not 0"

# --- A terminal that hangs up: the files a running program has open are
# written out and closed, and the terminal modes are put back.
start hangup
type_line '10 OPEN "O",1,"OUT.TXT":PRINT #1,"SAVED"'
type_line '20 OPEN "O",2,"READY":CLOSE 2'
type_line '30 GOTO 30'
type_line 'RUN'
wait_until '[ -e "$work/run/READY" ]'
kill -HUP "$(show '#{pane_pid}')"
check_restored
[ "$(show '#{pane_dead_signal}')" = 1 ] || fail "not ended by SIGHUP"
printf 'SAVED\r\n\032' | cmp -s - "$work/run/OUT.TXT" || fail "OUT.TXT not written out on SIGHUP"

# --- SIGTERM and a crash give the terminal back too.
for signal in TERM SEGV ABRT; do
  start "SIG$signal"
  kill -"$signal" "$(show '#{pane_pid}')"
  check_restored
done

tm kill-server > /dev/null 2>&1
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "terminal sessions passed"
