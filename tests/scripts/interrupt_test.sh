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
# A round waits for what it needs: the program holding its new file open
# (the save under way) or its first page written. Each signal is then sent
# while the program is stopped (SIGSTOP ... SIGCONT), so the test knows
# whether the program had already ended when the signal came; only then is
# a normal exit right. The programs run at the lowest priority, so that on
# a busy machine the test still sees the save under way; a round whose
# program ended before that is run again (up to 10 times). The timing
# decides only which of the allowed outcomes a round sees, never whether it
# passes.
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
# a script starts with SIGINT ignored), at the lowest priority.
start() {
  env "$@" >>"$work/log" 2>&1 &
  pid=$!
  renice -n 19 -p "$pid" >/dev/null 2>&1
}

# shellcheck source=program_state.sh
. "$(dirname "$0")/program_state.sh"

# saving FOLDER: the program holds a new file in FOLDER open: one without a
# name yet (shown as "#NUMBER (deleted)") or a ".qm-" file.
saving() {
  local fd target
  for fd in /proc/"$pid"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    case $target in "$1"/\#*" (deleted)" | "$1"/.qm-*) return 0 ;; esac
  done
  return 1
}

# wrote FOLDER: a page is in FOLDER.
wrote() { compgen -G "$1/EachDevice_*" >/dev/null; }

# interrupt SIGNAL DELAY CONDITION ARG: once CONDITION ARG holds, waits
# DELAY seconds and sends SIGNAL. Sets `code` to the program's exit status
# and `finished` to 1 when it had exited before the signal, else 0. Returns
# 2 when the program ended before CONDITION was seen.
interrupt() {
  until "$3" "$4"; do
    if ended; then
      wait "$pid" 2>/dev/null
      pid=""
      return 2
    fi
    sleep 0.001
  done
  sleep "$2"
  kill -STOP "$pid" 2>/dev/null
  until all_stopped; do sleep 0.001; done
  finished=0
  ended && finished=1
  kill -"$1" "$pid" 2>/dev/null
  kill -CONT "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null  # without the shell's note of the signal
  code=$?
  pid=""
}

# rounds PREPARE START_ARGS... -- SIGNAL DELAY CONDITION ARG: runs PREPARE,
# starts the program and interrupts it, again while the program ends before
# CONDITION is seen; fails after 10 such misses.
rounds() {
  local prepare=$1 args=() try
  shift
  while [ "$1" != -- ]; do args+=("$1"); shift; done
  shift
  for try in 1 2 3 4 5 6 7 8 9 10; do
    "$prepare"
    start "${args[@]}"
    interrupt "$@"
    [ $? = 2 ] || return 0
  done
  fail "the program always ended before the signal could come ($3 $4 never seen)"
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
    "$save/big.qmp" -- "$1" "$2" saving "$save" || return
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
  "$bin/QM_PathReduce" "$save/big.qmp" "$save/big.qmp" -- HUP 0 saving "$save"; then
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
    "$out/np.qmp" "$out/pages/" -- TERM "$delay" wrote "$out/pages" || continue
  expect_exit "$(signal_status TERM)"
  expect_no_new_files "$out"
  changed=$(diff -rq -x '.qm-*' "$work/ref/pages" "$out/pages" | grep -vF "Only in $work/ref/pages:")
  [ -z "$changed" ] || fail "pages differ from those of an uninterrupted run: $changed"
  [ ! -e "$out/np.qmp" ] || cmp -s "$out/np.qmp" "$work/ref/np.qmp" ||
    fail "np.qmp differs from that of an uninterrupted run"
done

exit $status
