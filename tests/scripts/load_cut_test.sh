#!/usr/bin/env bash
# Cuts the project that QM_PathReduce is loading: this script, another
# process, truncates it to nothing. The program must name the file and say
# "changed while it was read", end with exit code 1 and write nothing (no
# output project, no new file); it must never crash (a bus error: exit
# status 135) nor save a part of the project.
#
#   load_cut_test.sh BIN_DIR [SOURCE_DIR]   (the source folder is not needed)
#
# The cut is made while the program is stopped (SIGSTOP ... SIGCONT) and
# maps the project, as /proc/PID/maps shows: its load has begun and not yet
# ended. A round where the script did not catch the load so counts as
# finished before the cut: the program must then save the whole project.
# At least one round must cut a load; a few more make sure that a cut never
# passes unseen.
set -u
bin=$1
gen=$bin/../bench/qm_gen_board
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
status=0
round=setup
fail() { echo "FAIL: round $round: $*"; status=1; }

# shellcheck source=program_state.sh
. "$(dirname "$0")/program_state.sh"

# maps_project: the program has the project mapped (read without a new
# process, so that polling stays fast).
maps_project() {
  local maps
  mapfile -t maps 2>/dev/null <"/proc/$pid/maps" || return 1
  [[ " ${maps[*]} " == *" $project "* ]]
}

# A project of 30,000 pins (31 MB): in a normal build QM_PathReduce loads it
# in about a tenth of a second, sanitizer builds take several times as long.
mkdir "$work/gen"
"$gen" --pins 30000 --out "$work/gen" >/dev/null || { fail "qm_gen_board failed"; exit 1; }
mv "$work/gen/board.prj" "$work/big.qmp"
rm -rf "$work/gen"
"$bin/QM_PathReduce" "$work/big.qmp" "$work/whole.qmp" >/dev/null 2>&1 ||
  { fail "QM_PathReduce failed on the whole project"; exit 1; }

project=$work/load.qmp
out=$work/out.qmp
want="cannot read project file $project: changed while it was read"
hits=0
rounds=0
while [ $rounds -lt 3 ] || { [ $hits = 0 ] && [ $rounds -lt 10 ]; }; do
  rounds=$((rounds + 1))
  round=$rounds
  cp "$work/big.qmp" "$project"
  rm -f "$out"
  "$bin/QM_PathReduce" "$project" "$out" >/dev/null 2>"$work/err" &
  pid=$!
  until maps_project || ended; do :; done
  cut=0
  if maps_project; then
    kill -STOP "$pid"
    until all_stopped; do :; done
    if maps_project; then
      : >"$project"
      cut=1
    fi
    kill -CONT "$pid"
  fi
  wait "$pid"
  code=$?
  pid=""
  left=$(find "$work" -name '.qm-*' -printf '%P ')
  [ -z "$left" ] || fail "new file(s) left behind: $left"
  if [ $cut = 1 ] && [ $code = 1 ]; then
    hits=$((hits + 1))
    [ "$(tail -n 1 "$work/err")" = "$want" ] ||
      fail "standard error does not end with '$want': $(cat "$work/err")"
    [ ! -e "$out" ] || fail "the output project was written"
  elif [ $code = 0 ]; then
    # The load had ended before the cut, or the script never caught it.
    cmp -s "$out" "$work/whole.qmp" || fail "exit 0, but the output is not the whole project"
  else
    fail "exit status $code (cut: $cut): $(cat "$work/err")"
  fi
done
[ $hits -ge 1 ] || { round=all; fail "no round cut a load in $rounds rounds"; }
echo "load_cut_test: $hits of $rounds rounds cut the load"
exit $status
