#!/bin/sh
# Runs every program of the corpus with the same answer stream through two
# builds of the interpreter (batch mode) and reports any program whose
# transcript or exit status differs: a speed-up must change no byte.
#   bench/corpus_compare.sh OLD_ZEZIZAV NEW_ZEZIZAV [CORPUS_DIR]
set -eu
old=$1
new=$2
here=$(cd "$(dirname "$0")" && pwd)
corpus=${3:-$here/../../shared/corpus/games}
work=$(mktemp -d "${TMPDIR:-/tmp}/zzcorpus.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The same few hundred typical answers for every game; a game ends when the
# answers run out, so both runs stop at the same point.
python3 -c "
import itertools
answers = ['5', 'YES', '3', 'NO', '10', '2', '1', 'Y', 'N', '50', '7', 'A', '4', '100', '0', '6', '8', '9']
print('\r\n'.join(itertools.islice(itertools.cycle(answers), 400)))" > "$work/answers"
same=0
differ=0
for program in "$corpus"/*.BAS; do
  name=$(basename "$program" .BAS)
  set +e
  timeout 20 "$old" "$program" < "$work/answers" > "$work/$name.old" 2>&1; old_status=$?
  timeout 20 "$new" "$program" < "$work/answers" > "$work/$name.new" 2>&1; new_status=$?
  set -e
  if [ $old_status -eq $new_status ] && cmp -s "$work/$name.old" "$work/$name.new"; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differs: $name (exit $old_status / $new_status)"
  fi
done
echo "$same identical, $differ differ"
[ $differ -eq 0 ]
