#!/usr/bin/env bash
# Interrupts examples/chain.sh as Ctrl-C does: the script runs in a session
# of its own and its whole process group gets SIGINT or SIGTERM, at random
# moments of a run into a folder that holds the results of a run before.
# Every round must end by the signal (or with 0 when the run had ended
# first), leave no run folder behind, and leave exactly the old results or
# exactly the new ones. Then a second signal while the clean-up removes a
# run folder of many files: the folder must still go whole.
#
#   chain_interrupt_test.sh BIN_DIR SOURCE_DIR
#
# The timing decides only which of the allowed outcomes a round sees.
set -uo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
chain=$src/examples/chain.sh
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
cp -R "$src/examples/demo-board" "$work/board"
cd "$work/board" || exit 1
out=$work/out
demo=(--cons extra-cons.qmx "$out" board.net bom.csv DEMO pins.qmx)

status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# start BIN_DIR ARGS...: runs the chain in the background as the leader of
# a process group of its own, with SIGINT at its default (a background job
# of a script starts with it ignored); sets pid.
start() {
  BIN_DIR=$1 env --default-signal=INT setsid bash "$chain" "${@:2}" \
    </dev/null >/dev/null 2>"$work/stderr" &
  pid=$!
}
# finish: waits for the chain; sets code.
finish() {
  code=0
  wait "$pid" || code=$?
}
# The results in OUT_FOLDER: every name but the run folders, and the
# checksum of each file (of run.log without the run folder's name).
results() {
  (cd "$out" && find . -name '.chain-*' -prune -o -print | sort &&
    find pages -type f -exec sha256sum {} + | sort -k2 && sha256sum project.qmp &&
    sed 's/\(\.chain\|\.new\)-[[:alnum:]]\{6\}/.run/g' run.log | sha256sum) 2>&1
}
# The run folders left inside or beside OUT_FOLDER.
leftovers() { find "$out" "$work" -maxdepth 1 \( -name '.chain-*' -o -name 'out.new-*' \); }

# The new results are those of a good run; the old ones differ from them in
# each of the three.
begin=$EPOCHREALTIME
BIN_DIR=$bin bash "$chain" "${demo[@]}" >/dev/null 2>&1 || fail "good run: exit $?"
run_ms=$(awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
new_results=$(results)
echo "old" >>"$out/project.qmp"
echo "old" >>"$out/run.log"
echo "old" >"$out/pages/old.html"
old_results=$(results)
cp -a "$out" "$work/old-out"
restore_old() { rm -rf "$out" && cp -a "$work/old-out" "$out"; }

# Rounds, SIGINT and SIGTERM in turn, each signal at a random moment from
# the start to a little past the end of a good run: 80 rounds, or fewer
# where the programs are slow (the sanitizer builds), to stay within 90 s.
signals=(INT TERM)
rounds=0
SECONDS=0
for round in $(seq 80); do
  [ $SECONDS -lt 90 ] || break
  rounds=$round
  signal=${signals[round % 2]}
  number=$(kill -l "$signal")
  restore_old
  ms=$((RANDOM % (run_ms * 6 / 5 + 1)))
  start "$bin" "${demo[@]}"
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  kill -s "$signal" -- "-$pid" 2>/dev/null
  finish
  name="$signal after $ms ms (round $round)"
  now=$(results)
  left=$(leftovers)
  if [ "$code" = 0 ] || { [ "$code" = $((128 + number)) ] && [ "$now" = "$new_results" ]; }; then
    [ "$now" = "$new_results" ] || fail "$name: exit $code without the new results"
    # Only a signal while the old results are removed may leave a folder,
    # the one that the script names.
    if [ -n "$left" ]; then
      grep -qF "the rest of the old ones is left in $left/" "$work/stderr" ||
        fail "$name: exit $code, $left is left: $(cat "$work/stderr")"
    fi
  elif [ "$code" = $((128 + number)) ]; then
    [ "$now" = "$old_results" ] || fail "$name: OUT_FOLDER holds neither the old nor the new results"
    [ -z "$left" ] || fail "$name: a run folder is left: $left"
  else
    fail "$name: exit $code: $(head -n 3 "$work/stderr")"
  fi
  [ -z "$left" ] || rm -rf "$left"
done

# A second signal to the group while the clean-up removes a run folder of
# many files must not stop the removal half way.
# shellcheck source=fake_bin.sh
source "$src/tests/scripts/fake_bin.sh"
# QM_TraceSig fills the run folder (that of the project it is given) and waits.
fake_bin "$work/many" "mkdir \"\${1%/*}/many\" && cd \"\${1%/*}/many\" &&
seq 30000 | xargs touch && touch '$work/started' && exec sleep 30"
for pair in "INT INT" "TERM INT" "TERM TERM"; do
  read -r first second <<<"$pair"
  restore_old
  rm -f "$work/started"
  start "$work/many" "${demo[@]}"
  for _ in $(seq 300); do
    [ -e "$work/started" ] && break
    sleep 0.1
  done
  kill -s "$first" -- "-$pid"
  sleep 0.05
  kill -s "$second" -- "-$pid" 2>/dev/null
  finish
  name="$first, then $second"
  [ "$code" = $((128 + $(kill -l "$first"))) ] || fail "$name: exit $code, not that of SIG$first"
  left=$(leftovers)
  [ -z "$left" ] || fail "$name: a run folder is left, with $(find "$left" | wc -l) entries"
  [ "$(results)" = "$old_results" ] || fail "$name: OUT_FOLDER was changed"
  [ -z "$left" ] || rm -rf "$left"
done

[ $status = 0 ] && echo "chain_interrupt_test: all passed ($rounds rounds)"
exit $status
