#!/usr/bin/env bash
# A first try on a board before any design data is written: a generated
# board of 2,000 pins, imported with an empty tagged file, so that the
# signal search walks on through every connector and part and its paths
# grow with the square of the board. Under a memory budget
# (QM_MEMORY_LIMIT) that the search outgrows, QM_TraceSig must end by
# itself with exit code 3 and one line that names the program, the paths it
# had found, the budget and how to change it; it writes nothing, leaves no
# new file and the folder as it was, also when the output is the input
# project. The same search without the variable runs to its end; and a
# program whose load outgrows the budget says so the same way.
#
#   memory_budget_test.sh BIN_DIR [SOURCE_DIR]   (the source folder is not needed)
#
# The budget is a number of bytes, so where the search stops depends on
# what it holds, never on the machine's speed.
set -u
bin=$(cd "$1" && pwd)
gen=$bin/../bench/qm_gen_board
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
label=setup
fail() { echo "FAIL: $label: $*"; status=1; }

# run PROGRAM ARGS...: a step of the chain that must succeed.
run() {
  "$bin/$1" "${@:2}" >>"$work/steps.out" 2>>"$work/steps.err" ||
    fail "$1 ended with exit code $?: $(tail -n 3 "$work/steps.err")"
}
paths_in() { grep -c '^\[PL_\]' "$1"; }
listing() { (cd "$work/board" && find . -printf '%P %s %m %T@\n' | sort); }

mkdir "$work/gen" "$work/board"
"$gen" --pins 2000 --out "$work/gen" >/dev/null || { fail "qm_gen_board failed"; exit 1; }
cd "$work/board" || exit 1
mv ../gen/board.net ../gen/bom.csv .
: >empty.qmx
printf '\n' >project.qmp
run QM_NetImport project.qmp project.qmp board.net BRD
run QM_BomToUnits project.qmp project.qmp bom.csv BRD "1 0 1 2 3 4"
run QM_ExtToUnits project.qmp project.qmp empty.qmx
run QM_TraceGnd project.qmp project.qmp
run QM_TraceVcc project.qmp project.qmp
[ $status = 0 ] || exit 1
cp project.qmp ../before.qmp

label="without a budget set"
run QM_TraceSig project.qmp ../full.qmp
all=$(( $(paths_in ../full.qmp) - $(paths_in project.qmp) ))
[ "$all" -gt 100000 ] || fail "the search found $all paths: too few to outgrow the budget"

budget_line='the program reached its memory budget of 40.0 MiB (41943040 bytes); set QM_MEMORY_LIMIT (bytes, or with K, M or G) to change it'
for out in sig.qmp project.qmp; do
  label="QM_TraceSig past its budget into $out"
  before=$(listing)
  QM_MEMORY_LIMIT=40M "$bin/QM_TraceSig" project.qmp "$out" >../out 2>../err
  code=$?
  [ $code = 3 ] || fail "exit code $code, expected 3"
  [ "$(cat ../out)" = "QM_TraceSig st:" ] || fail "standard output: $(cat ../out)"
  mapfile -t err <../err
  [ "${#err[@]}" = 2 ] && [ "${err[0]}" = "opened project.qmp" ] ||
    fail "standard error is not the load's line and one more: $(cat ../err)"
  pattern='^QM_TraceSig: out of memory: after finding ([0-9]+) paths, (.*)$'
  if [[ ${err[1]:-} =~ $pattern ]]; then
    found=${BASH_REMATCH[1]}
    [ "${BASH_REMATCH[2]}" = "$budget_line" ] || fail "the line says: ${err[1]}"
    [ "$found" -gt 0 ] && [ "$found" -lt "$all" ] ||
      fail "it found $found paths, of $all without a budget"
  else
    fail "the line says: ${err[1]:-nothing}"
  fi
  cmp -s project.qmp ../before.qmp || fail "the input project changed"
  [ "$(listing)" = "$before" ] || fail "the folder changed: $(diff <(echo "$before") <(listing))"
done

label="QM_PathReduce past its budget in the load"
mv ../full.qmp full.qmp
before=$(listing)
QM_MEMORY_LIMIT=8M "$bin/QM_PathReduce" full.qmp reduced.qmp >../out 2>../err
code=$?
[ $code = 3 ] || fail "exit code $code, expected 3"
want="QM_PathReduce: out of memory: ${budget_line/40.0 MiB (41943040/8.0 MiB (8388608}"
[ "$(tail -n 1 ../err)" = "$want" ] || fail "standard error: $(cat ../err)"
[ "$(listing)" = "$before" ] || fail "the folder changed: $(diff <(echo "$before") <(listing))"

[ $status = 0 ] && echo "memory budget: all cases passed"
exit $status
