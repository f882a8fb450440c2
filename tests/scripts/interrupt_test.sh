#!/usr/bin/env bash
# Interrupts QM_PathReduce while it saves a large project (SIGTERM, SIGINT,
# SIGHUP, each at several delays; SIGQUIT, SIGPIPE, SIGALRM and SIGUSR1 at
# one) and QM_NetPages while it writes its pages (SIGTERM). The program must
# end by the signal and leave no new file (".qm-...") behind; the project
# holds its old bytes or the complete new ones, and every page there is
# whole. A signal that is ignored when the program starts stays ignored: the
# program completes.
#
#   interrupt_test.sh BIN_DIR [SOURCE_DIR]   (the source folder is not needed)
#
# A round waits for the state it needs: the program holding its new file
# open (the save under way) or its first page written. A poll reads /proc
# and the folder without starting a process and without a pause, so it
# looks many times within a save that takes the program tens of
# milliseconds, on a busy machine as on an idle one; once it sees the
# state, the program is stopped (SIGSTOP) and the state checked again while
# it stands still. A round that signals "0 s into" a state signals the
# stopped program in it. Otherwise the program goes on for the delay and is
# stopped again, so that the test knows whether it had already ended when
# the signal came; only then is a normal exit right. A round whose program
# ended before the poll saw the state is run again until it is seen, up to
# 50 runs: a program that shows the state in none of them fails the round,
# with a line that says so. The timing decides only how long the test runs
# and which of the allowed outcomes a round with a delay sees, never whether
# it passes.
set -u
bin=$1
gen=$bin/../bench/qm_gen_board
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $label: $*"; status=1; }

# start ENV_OPTIONS... PROGRAM ARGS...: runs a program in the background
# through env(1), which sets the signals' start state (a background job of
# a script starts with SIGINT ignored). The program gets no descriptor but
# its standard streams (ctest, for one, leaves its log open to the test), so
# that a file it has open for writing is one it opened.
start() {
  (
    for fd in /proc/"$BASHPID"/fd/*; do
      fd=${fd##*/}
      [ "$fd" -le 2 ] || exec {fd}>&-
    done
    exec env "$@"
  ) >>"$work/log" 2>&1 &
  pid=$!
}

# shellcheck source=program_state.sh
. "$(dirname "$0")/program_state.sh"

# mount_of FOLDER: the number of the mount that FOLDER is on, as /proc
# gives it for an open descriptor.
mount_of() {
  local probe key value
  exec {probe}<"$1"
  while read -r key value; do
    [ "$key" = mnt_id: ] && echo "$value"
  done <"/proc/$BASHPID/fdinfo/$probe"
  exec {probe}<&-
}
mount=$(mount_of "$work")

# writing: the program holds a file on the work folder's mount open for
# writing, besides its standard streams: the save's new file is its only
# one. Read from /proc without a new process.
writing() {
  local info key value flags
  for info in /proc/"$pid"/fdinfo/*; do
    [[ $info == */[012] ]] && continue
    flags=0
    while read -r key value; do
      case $key in
        flags:) flags=$value ;;
        mnt_id:) [ "$value" = "$mount" ] && ((8#$flags & 3)) && return 0 ;;
      esac
    done 2>/dev/null <"$info"
  done
  return 1
}

# saving FOLDER: the program holds a new file in FOLDER open: one without a
# name yet (shown as "#NUMBER (deleted)") or a ".qm-" file. It starts a
# process for each descriptor: asked only while the program is stopped.
saving() {
  local fd target
  for fd in /proc/"$pid"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    case $target in "$1"/\#*" (deleted)" | "$1"/.qm-*) return 0 ;; esac
  done
  return 1
}

# wrote FOLDER: a page is in FOLDER. Once true it stays true.
wrote() { compgen -G "$1/EachDevice_*" >/dev/null; }

# stop: stops the program and waits until it stands still (or has ended).
stop() {
  kill -STOP "$pid" 2>/dev/null
  until all_stopped; do :; done
}

# catch POLL CONDITION ARG: polls POLL ARG without pause; once it holds, stops
# the program, which must then be in CONDITION ARG, else it goes on. Returns
# 0 with the program stopped in that state, 2 when it ended without it.
catch() {
  until ended; do
    "$1" "$3" || continue
    stop
    "$2" "$3" && return 0
    kill -CONT "$pid" 2>/dev/null
  done
  "$2" "$3" && return 0
  wait "$pid" 2>/dev/null
  pid=""
  return 2
}

# interrupt SIGNAL DELAY POLL CONDITION ARG: once the program is caught in
# CONDITION ARG, sends SIGNAL, at once or after it went on for DELAY
# seconds. Sets `code` to the program's exit status and `finished` to 1 when
# it had exited before the signal, else 0. Returns 2 when the program ended
# before CONDITION was seen.
interrupt() {
  catch "$3" "$4" "$5" || return
  if [ "$2" != 0 ]; then
    kill -CONT "$pid" 2>/dev/null
    sleep "$2"
    stop
  fi
  finished=0
  ended && finished=1
  rounds_run=$((rounds_run + 1))
  [ $finished = 1 ] || signalled=$((signalled + 1))
  kill -"$1" "$pid" 2>/dev/null
  kill -CONT "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null  # without the shell's note of the signal
  code=$?
  pid=""
}

rounds_run=0 signalled=0 again=0
max_tries=50
# rounds PREPARE START_ARGS... -- SIGNAL DELAY POLL CONDITION ARG: runs
# PREPARE, starts the program and interrupts it, again while the program ends
# before CONDITION is seen, up to max_tries runs. Returns 1 after telling the
# failure when no run showed CONDITION.
rounds() {
  local prepare=$1 args=() misses=0
  shift
  while [ "$1" != -- ]; do args+=("$1"); shift; done
  shift
  while ((misses < max_tries)); do
    "$prepare"
    start "${args[@]}"
    interrupt "$@"
    [ $? = 2 ] || return 0
    misses=$((misses + 1))
    ((misses == max_tries)) || again=$((again + 1))
  done
  fail "each of $max_tries runs ended before the poll saw $4 $5: the program never showed" \
    "that state (no save under way, or no page written), so no signal was sent"
  return 1
}

expect_exit() {  # WANT
  [ "$code" = "$1" ] || fail "exit status $code, expected $1"
}

expect_no_new_files() {  # DIR
  local left
  left=$(find "$1" -name '.qm-*' -printf '%P ')
  [ -z "$left" ] || fail "new file(s) left behind: $left"
}

# The exit status of a program ended by SIGNAL before, or 0 after, it was done.
signal_status() {  # SIGNAL
  if [ "$finished" = 1 ]; then echo 0; else echo $((128 + $(kill -l "$1"))); fi
}

label="setup"
mkdir "$work/gen_big" "$work/gen_nets"
# A project of 30,000 pins (31 MB): in a normal build QM_PathReduce runs
# about 0.4 s on it, of which the save (the new file's life) is about 0.1 s;
# sanitizer builds take several times as long.
"$gen" --pins 30000 --out "$work/gen_big" >/dev/null || { fail "qm_gen_board failed"; exit 1; }
mv "$work/gen_big/board.prj" "$work/old.qmp"
# A board of 5,000 pins with 500 paths: 1,388 net pages (18 MB). In a normal
# build QM_NetPages runs about 0.5 s and writes the pages in a burst of a
# few milliseconds shortly before it saves the project.
"$gen" --pins 5000 --paths 500 --out "$work/gen_nets" >/dev/null || { fail "qm_gen_board failed"; exit 1; }
mv "$work/gen_nets/board_paths.prj" "$work/nets.qmp"
rm -rf "$work/gen_big" "$work/gen_nets"

# The bytes of uninterrupted runs.
cp "$work/old.qmp" "$work/new.qmp"
"$bin/QM_PathReduce" "$work/new.qmp" "$work/new.qmp" >>"$work/log" 2>&1 || fail "QM_PathReduce failed"
mkdir -p "$work/ref/pages"
"$bin/QM_NetPages" "$work/nets.qmp" "$work/ref/np.qmp" "$work/ref/pages/" >>"$work/log" 2>&1 ||
  fail "QM_NetPages failed"
[ $status = 0 ] || { cat "$work/log"; exit 1; }

# A fresh folder for the project, saved over itself: afterwards it holds
# the old or the new bytes.
save=$work/save
new_project() {
  rm -rf "$save"
  mkdir "$save"
  cp "$work/old.qmp" "$save/big.qmp"
}

# interrupt_save SIGNAL DELAY: QM_PathReduce saving big.qmp over itself gets
# SIGNAL DELAY seconds after its new file was made.
interrupt_save() {
  label="QM_PathReduce, SIG$1 $2 s into the save"
  rounds new_project --default-signal="$ending" "$bin/QM_PathReduce" "$save/big.qmp" \
    "$save/big.qmp" -- "$1" "$2" writing saving "$save" || return
  expect_exit "$(signal_status "$1")"
  expect_no_new_files "$save"
  cmp -s "$save/big.qmp" "$work/old.qmp" || cmp -s "$save/big.qmp" "$work/new.qmp" ||
    fail "big.qmp holds neither the old nor the new bytes"
}

# Every signal here ends a program by default; SIGQUIT dumps no core here.
ending=HUP,INT,TERM,QUIT,PIPE,ALRM,USR1
ulimit -c 0
for sig in TERM INT HUP; do
  for delay in 0 0.01 0.03; do
    interrupt_save "$sig" "$delay"
  done
done
# Ctrl-\, a reader that went away, a timer, a user's signal.
for sig in QUIT PIPE ALRM USR1; do
  interrupt_save "$sig" 0
done

label="QM_PathReduce, SIGHUP ignored from the start"
if rounds new_project --ignore-signal=HUP --default-signal=INT,TERM,QUIT,PIPE,ALRM,USR1 \
  "$bin/QM_PathReduce" "$save/big.qmp" "$save/big.qmp" -- HUP 0 writing saving "$save"; then
  expect_exit 0
  expect_no_new_files "$save"
  cmp -s "$save/big.qmp" "$work/new.qmp" || fail "big.qmp does not hold the new bytes"
fi

# The pages go into an empty folder; every page there must be whole, and
# the project, if saved, complete.
out=$work/out
new_pages_folder() {
  rm -rf "$out"
  mkdir -p "$out/pages"
}
for delay in 0 0.01 0.05; do
  label="QM_NetPages, SIGTERM ${delay} s into the pages"
  rounds new_pages_folder --default-signal="$ending" "$bin/QM_NetPages" "$work/nets.qmp" \
    "$out/np.qmp" "$out/pages/" -- TERM "$delay" wrote wrote "$out/pages" || continue
  expect_exit "$(signal_status TERM)"
  expect_no_new_files "$out"
  changed=$(diff -rq -x '.qm-*' "$work/ref/pages" "$out/pages" | grep -vF "Only in $work/ref/pages:")
  [ -z "$changed" ] || fail "pages differ from those of an uninterrupted run: $changed"
  [ ! -e "$out/np.qmp" ] || cmp -s "$out/np.qmp" "$work/ref/np.qmp" ||
    fail "np.qmp differs from that of an uninterrupted run"
done

echo "interrupt_test: $signalled of $rounds_run rounds signalled the program before it ended;" \
  "$again runs were started again"
exit $status
