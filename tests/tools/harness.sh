# Sourced by the end-to-end tool tests: the interpreter's absolute path
# from $1, a scratch directory (removed at exit) as the current one, and
# fail, which reports a check and counts it in $failures. The caller ends
# with `finish`.
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zztool.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Reports the count of failed checks (after $1, if given) and exits with
# the test's status.
finish() {
  echo "${1:+$1; }$failures failures"
  [ "$failures" -eq 0 ]
  exit
}
