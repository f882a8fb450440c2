#!/usr/bin/env bash
# Interrupts examples/chain.sh (the program qm-chain) as Ctrl-C and its like
# do: the chain runs in a session of its own and its whole process group
# gets the signal, into a folder that holds the results of a run before.
# Every interrupted run must end by the signal, leave no run folder behind
# but one that it names, and leave exactly the old results or exactly the
# new ones:
# - SIGINT as each command that the chain runs ends (each command in turn,
#   from the first: a SIGINT that comes as a command ends must not be taken
#   for one that the command handled);
# - every signal whose default ends a process, while a program runs; a
#   program that a signal ended; the reader of its output gone (SIGPIPE);
# - signals at random moments of a run (a fixed number of rounds; the seed
#   is printed, and CHAIN_INTERRUPT_SEED=SEED replays the same moments);
# - a second signal while the clean-up removes a run folder of many files:
#   the folder must still go whole.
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
ulimit -c 0 # programs that SIGQUIT ends leave no core file
cp -R "$src/examples/demo-board" "$work/board"
cd "$work/board" || exit 1
out=$work/out
demo=(--cons extra-cons.qmx "$out" board.net bom.csv DEMO pins.qmx)
# shellcheck source=fake_bin.sh
source "$src/tests/scripts/fake_bin.sh"

status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# start BIN_DIR ARGS...: runs the chain in the background as the leader of
# a process group of its own, with every signal at its default (a background
# job of a script starts with SIGINT and SIGQUIT ignored) and the variables
# of the array environment; sets pid. setsid and bash are named by their
# paths, so that a PATH in environment is the chain's alone.
setsid=$(command -v setsid)
bash=$(command -v bash)
environment=()
start() {
  env --default-signal BIN_DIR="$1" "${environment[@]}" "$setsid" "$bash" "$chain" "${@:2}" \
    </dev/null >/dev/null 2>"$work/stderr" &
  pid=$!
}
# finish: waits for the chain; sets code. (The shell's line on a job that a
# signal ended is not wanted.)
finish() {
  code=0
  wait "$pid" 2>/dev/null || code=$?
}
# shellcheck source=program_state.sh
source "$src/tests/scripts/program_state.sh"
# The results in OUT_FOLDER: every name but the run folders, and the
# checksum of each file (of run.log without the run folder's name).
results() {
  (cd "$out" && find . -name '.chain-*' -prune -o -print | sort &&
    find pages -type f -exec sha256sum {} + | sort -k2 && sha256sum project.qmp &&
    sed 's/\.chain-[[:alnum:]]\{6\}/.run/g' run.log | sha256sum) 2>&1
}
# The run folders left inside OUT_FOLDER.
leftovers() { find "$out" -maxdepth 1 -name '.chain-*'; }
# check NAME SIGNAL: the round NAME, interrupted by SIGNAL, ended by it (or
# with 0 when the run had ended first) with exactly the old results and no
# run folder, or exactly the new ones and no run folder but the one it names.
check() {
  local name=$1 number now left
  number=$(kill -l "$2")
  now=$(results)
  left=$(leftovers)
  if [ "$code" = 0 ] || { [ "$code" = $((128 + number)) ] && [ "$now" = "$new_results" ]; }; then
    [ "$now" = "$new_results" ] || fail "$name: exit $code without the new results"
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
}

# The new results are those of a good run; the old ones differ from them in
# each of the three.
begin=$EPOCHREALTIME
BIN_DIR=$bin bash "$chain" "${demo[@]}" >/dev/null 2>&1 || fail "good run: exit $?"
run_ms=$(awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
new_results=$(results)
echo "old" >>"$out/project.qmp"
echo "old" >>"$out/run.log"
echo "old" >"$out/pages/EachDevice_OLD.html"
old_results=$(results)
cp -a "$out" "$work/old-out"
restore_old() { rm -rf "$out" && cp -a "$work/old-out" "$out"; }

# SIGINT while each command runs, and as each ends. Every command that the
# chain runs is one of the wrapper (of sh, which starts faster than bash),
# which runs the real one, counts it and notes its name. The one whose count
# is CHAIN_INTERRUPT_AT sends SIGINT to its process group: when
# CHAIN_INTERRUPT_WHEN is "during", before the real command runs, and it
# ends by it as the command would; when it is "end", as the real one ends,
# ignoring it itself, and exits as the real command did.
# A run without SIGINT counts the commands; then two rounds for each, but
# those between the second program and the last, whose commands repeat
# those of the first two.
wrap=$work/wrap
mkdir "$wrap" "$work/wrap-bin"
cat >"$work/wrapper" <<'EOF'
#!/bin/sh
name=${0##*/}
real=/usr/bin/$name
case $name in QM_*) real=$CHAIN_REAL_BIN/$name ;; esac
count=0
read -r count <"$CHAIN_COUNT"
count=$((count + 1))
echo $count >"$CHAIN_COUNT"
echo "$name" >>"$CHAIN_COUNT.names"
if [ $count = "$CHAIN_INTERRUPT_AT" ] && [ "$CHAIN_INTERRUPT_WHEN" = during ]; then
  : >"$CHAIN_COUNT.sent"
  kill -INT 0
fi
"$real" "$@"
code=$?
if [ $count = "$CHAIN_INTERRUPT_AT" ] && [ "$CHAIN_INTERRUPT_WHEN" = end ]; then
  : >"$CHAIN_COUNT.sent"
  trap '' INT
  kill -INT 0
fi
exit $code
EOF
chmod +x "$work/wrapper"
python3 -c 'import os, sys
for name in os.listdir("/usr/bin"):
    os.symlink(sys.argv[1], os.path.join(sys.argv[2], name))
for name in os.listdir(sys.argv[3]):
    if name.startswith("QM_"):
        os.symlink(sys.argv[1], os.path.join(sys.argv[4], name))
os.symlink(os.path.join(sys.argv[3], "qm-chain"), os.path.join(sys.argv[4], "qm-chain"))' \
  "$work/wrapper" "$wrap" "$bin" "$work/wrap-bin"
# wrapped AT WHEN: a run whose command AT sends SIGINT (none for 0) at WHEN.
wrapped() {
  restore_old
  echo 0 >"$work/count"
  rm -f "$work/count.sent" "$work/count.names"
  environment=(PATH="$wrap:$PATH" CHAIN_REAL_BIN="$bin" CHAIN_COUNT="$work/count" CHAIN_INTERRUPT_AT="$1" CHAIN_INTERRUPT_WHEN="${2-}")
  start "$work/wrap-bin" "${demo[@]}"
  finish
  environment=()
}
wrapped 0
if [ "$code" != 0 ] || [ "$(results)" != "$new_results" ]; then
  fail "a run of wrapped commands: exit $code: $(head -n 3 "$work/stderr")"
fi
mapfile -t commands <"$work/count.names"
mapfile -t programs < <(grep -n '^QM_' "$work/count.names" | cut -d: -f1)
[ ${#programs[@]} -gt 3 ] || fail "the wrapped run ran ${#programs[@]} programs"
sweep=0
for ((at = 1; at <= ${#commands[@]}; at++)); do
  if [ ${#programs[@]} -gt 3 ] && ((at > programs[1] && at < programs[-1])); then continue; fi
  for when in during end; do
    wrapped $at $when
    name="SIGINT while command $at (${commands[at - 1]}) of ${#commands[@]} runs"
    [ $when = during ] || name="SIGINT as command $at (${commands[at - 1]}) of ${#commands[@]} ends"
    [ -e "$work/count.sent" ] || fail "$name: the run ran other commands: $(xargs <"$work/count.names")"
    [ "$code" = 130 ] || fail "$name: exit $code, not 130: $(head -n 3 "$work/stderr")"
    check "$name" INT
  done
  sweep=$((sweep + 1))
done

# Every signal whose default ends a process, to the group while a program
# runs; a program that a signal ends without the script getting it; the
# reader of the script's output gone.
fake_bin "$work/waiting" "touch '$work/started'; exec sleep infinity"
for signal in HUP INT QUIT PIPE ALRM TERM USR1 USR2 VTALRM PROF XCPU RTMIN; do
  restore_old
  rm -f "$work/started"
  start "$work/waiting" "${demo[@]}"
  await "$work/started" || fail "SIG$signal: the program did not start"
  kill -s "$signal" -- "-$pid"
  finish
  [ "$code" = $((128 + $(kill -l $signal))) ] || fail "SIG$signal to the group: exit $code"
  check "SIG$signal to the group" "$signal"
done
fake_bin "$work/self-ending" 'kill -USR2 $$'
restore_old
start "$work/self-ending" "${demo[@]}"
finish
[ "$code" = $((128 + $(kill -l USR2))) ] || fail "a program ended by SIGUSR2: exit $code"
check "a program ended by SIGUSR2" USR2
# The reader takes the first line and goes; QM_TraceSig waits until it has
# gone, so that the script writes a line into a pipe without a reader.
fake_bin "$work/after-reader" "until [ -e '$work/closed' ]; do sleep 0.01; done
exec '$bin/QM_TraceSig' \"\$@\""
restore_old
BIN_DIR=$work/after-reader env --default-signal bash "$chain" "${demo[@]}" </dev/null 2>"$work/stderr" |
  { head -n 1 >/dev/null; exec <&-; touch "$work/closed"; }
code=${PIPESTATUS[0]}
[ "$code" = $((128 + $(kill -l PIPE))) ] || fail "reader gone: exit $code"
check "reader gone" PIPE

# Rounds, a signal in turn of those a terminal or a system sends to a
# process group, each at a random moment from the start to a little past the
# end of a good run.
seed=${CHAIN_INTERRUPT_SEED:-$((SRANDOM % 32768))}
echo "chain_interrupt_test: seed $seed (CHAIN_INTERRUPT_SEED=$seed replays its moments)"
RANDOM=$seed
signals=(INT TERM QUIT HUP)
rounds=8
for ((round = 1; round <= rounds; round++)); do
  signal=${signals[round % ${#signals[@]}]}
  restore_old
  ms=$((RANDOM % (run_ms * 6 / 5 + 1)))
  start "$bin" "${demo[@]}"
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  kill -s "$signal" -- "-$pid" 2>/dev/null
  finish
  check "SIG$signal after $ms ms (round $round, seed $seed)" "$signal"
done

# A second signal to the group while the clean-up removes a run folder of
# many files must not stop the removal half way.
# QM_TraceSig fills the run folder (that of the project it is given) and waits.
fake_bin "$work/many" "mkdir \"\$(dirname \"\$1\")/many\" && cd \"\$(dirname \"\$1\")/many\" &&
seq 30000 | xargs touch && touch '$work/started' && exec sleep infinity"
for pair in "INT INT" "TERM INT" "TERM TERM"; do
  read -r first second <<<"$pair"
  restore_old
  rm -f "$work/started"
  start "$work/many" "${demo[@]}"
  await "$work/started" || fail "$pair: the program did not fill the run folder"
  kill -s "$first" -- "-$pid"
  # The removal has begun once the folder of many files has changed since
  # it was filled, or is gone.
  many=("$out"/.chain-*/many)
  until [ ! -d "${many[0]}" ] || [ "${many[0]}" -nt "$work/started" ] || ended; do sleep 0.01; done
  kill -s "$second" -- "-$pid" 2>/dev/null
  finish
  name="$first, then $second"
  [ "$code" = $((128 + $(kill -l "$first"))) ] || fail "$name: exit $code, not that of SIG$first"
  left=$(leftovers)
  [ -z "$left" ] || fail "$name: a run folder is left, with $(find "$left" | wc -l) entries"
  [ "$(results)" = "$old_results" ] || fail "$name: OUT_FOLDER was changed"
  [ -z "$left" ] || rm -rf "$left"
done

[ $status = 0 ] && echo "chain_interrupt_test: all passed (SIGINT while $sweep of ${#commands[@]} commands run and as they end, $rounds random rounds)"
exit $status
