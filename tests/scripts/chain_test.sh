#!/usr/bin/env bash
# Runs examples/chain.sh on a copy of the demo board. A good run replaces the
# project, the log and the pages of the run before and nothing else in its
# folder; a wrong input name, programs that are not built, a program that
# fails, an OUT_FOLDER that cannot take the results (or is a link to
# nothing), an option after the operands, flock missing or failing, a full
# disk, a replace that fails half way and an interrupt leave the results of
# the run before as they were. Operands are used as given, two runs into one
# folder wait for each other, a process that a program leaves behind holds
# no lock, a user who may write OUT_FOLDER but not its parent gets the
# results there, and old results that cannot all be removed leave the new
# ones in place. The README's example of the public boards says to set
# BOARDS_DIR. (Signals to the whole process group are those of
# chain_interrupt_test.sh; other users' links and swaps those of
# chain_shared_test.sh.)
#
#   chain_test.sh BIN_DIR SOURCE_DIR
#
# The cases of another user (65534) run only as root, and the full disk
# only where a tmpfs can be mounted.
set -uo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
chain=$src/examples/chain.sh
work=$(cd "$(mktemp -d)" && pwd -P)
disk=$work/disk
trap 'if mountpoint -q "$disk"; then umount "$disk"; fi; rm -rf "$work"' EXIT
cp -R "$src/examples/demo-board" "$work/board"
cd "$work/board" || exit 1
out=$work/out
demo=(board.net bom.csv DEMO pins.qmx)

status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# chain BIN_DIR ARGS...: runs the chain (through the command in the array
# as, when set); sets code.
as=()
chain() {
  local programs=$1
  shift
  code=0
  BIN_DIR=$programs "${as[@]}" bash "$chain" "$@" </dev/null >"$work/stdout" 2>"$work/stderr" || code=$?
}
# snapshot [FOLDER]: every folder and file of FOLDER (default OUT_FOLDER),
# hidden ones too, with the checksum of each file.
snapshot() { (cd "${1:-$out}" && find . -type d | sort && find . -type f -exec sha256sum {} + | sort -k2); }
# no_run_folder_left NAME [FOLDER]: no run folder inside FOLDER (default
# OUT_FOLDER).
no_run_folder_left() {
  if [ -n "$(find "${2:-$out}" -maxdepth 1 -name '.chain-*')" ]; then
    fail "$1: a run folder is left"
  fi
}
# remove_kept_folder NAME FOLDER: the run's folder that the message names as
# kept must be inside FOLDER; it is removed.
remove_kept_folder() {
  local kept
  kept=$(sed -n 's/.* are in \(.*\)\/$/\1/p' "$work/stderr")
  case $kept in
    "$2"/.chain-??????) rm -rf "$kept" ;;
    *) fail "$1: the message names no run folder kept in $2: $(cat "$work/stderr")" ;;
  esac
}
# has_results NAME FOLDER: the run succeeded and its results are in FOLDER.
has_results() {
  [ "$code" = 0 ] || fail "$1: exit $code: $(tail -n 3 "$work/stderr")"
  awk -f "$src/examples/verdicts.awk" "$2/project.qmp" 2>/dev/null | cmp -s - verdicts.txt ||
    fail "$1: the verdicts of the project in $2 are not those of verdicts.txt"
  [ -e "$2/pages/EachDevice_DEMO.VIN.html" ] || fail "$1: no pages in $2"
}
# shellcheck source=fake_bin.sh
source "$src/tests/scripts/fake_bin.sh"
# shellcheck source=program_state.sh
source "$src/tests/scripts/program_state.sh"

# A good run, into a folder that holds a file of the user's own.
mkdir "$out"
echo "my notes" >"$out/notes.txt"
chain "$bin" --cons extra-cons.qmx "$out" "${demo[@]}"
has_results "good run" "$out"
expected="QM_NetImport QM_BomToUnits QM_ExtToUnits QM_ExtToUnits QM_ExtToCons QM_TraceGnd"
expected+=" QM_TraceVcc QM_TraceSig QM_PathReduce QM_PowerEval QM_NetPages"
[ "$(awk '{ print $1 }' "$work/stdout" | xargs)" = "$expected" ] ||
  fail "good run: the lines per program are $(cat "$work/stdout")"
[ ! -s "$work/stderr" ] || fail "good run: it says $(cat "$work/stderr")"
grep -q '^== QM_NetPages' "$out/run.log" || fail "good run: run.log lacks QM_NetPages"
for page in style1.css IMAGES; do
  [ -e "$out/pages/$page" ] || fail "good run: pages/$page is missing"
done
[ "$(cat "$out/notes.txt")" = "my notes" ] || fail "good run: the user's file was changed"
no_run_folder_left "good run"

# A second good run gives the same project and replaces the pages whole.
cp "$out/project.qmp" "$work/first.qmp"
touch "$out/pages/stale.html"
chain "$bin" --cons extra-cons.qmx "$out" "${demo[@]}"
[ $code = 0 ] || fail "second run: exit $code"
cmp -s "$work/first.qmp" "$out/project.qmp" || fail "second run: another project"
[ ! -e "$out/pages/stale.html" ] || fail "second run: a page of the run before is left"
[ -e "$out/pages/EachDevice_DEMO.VIN.html" ] || fail "second run: no pages"
[ -e "$out/notes.txt" ] || fail "second run: the user's file is gone"
no_run_folder_left "second run"

# Runs that must leave OUT_FOLDER as it was: the programs' folder, the exit
# code, what standard error must say (fields split by ';'), the arguments.
# Exit 2 means that nothing ran; a failed run keeps its folder inside
# OUT_FOLDER, where the message says.
mkdir "$work/empty"
fake_bin "$work/failing" 'echo "QM_TraceSig: the disk is full" >&2; exit 3'
echo "my file" >"$work/afile"
ln -s "$work/nowhere" "$work/dangling"
before=$(snapshot)
while IFS='|' read -r name programs expected_code messages args; do
  read -ra args <<<"$args"
  chain "$programs" "${args[@]}"
  [ "$code" = "$expected_code" ] || fail "$name: exit $code, not $expected_code"
  IFS=';' read -ra messages <<<"$messages"
  for message in "${messages[@]}"; do
    grep -qF -- "$message" "$work/stderr" || fail "$name: no \"$message\" in: $(cat "$work/stderr")"
  done
  if [ "$code" = 2 ] && [ -s "$work/stdout" ]; then fail "$name: a program ran"; fi
  if [ "$name" = "failing program" ]; then
    # The failed run's log stays where the message says, with the program's line.
    log=$(sed -n 's/^QM_TraceSig failed with exit code 3; the end of \(.*\):$/\1/p' "$work/stderr")
    case $log in
      "$out"/.chain-*/run.log) grep -q "the disk is full" "$log" || fail "$name: $log lacks the program's line" ;;
      *) fail "$name: the message names no log in OUT_FOLDER: $log" ;;
    esac
    remove_kept_folder "$name" "$out"
  fi
  [ "$(snapshot)" = "$before" ] || fail "$name: OUT_FOLDER was changed"
  no_run_folder_left "$name"
done <<EOF
typo in the netlist's name|$bin|2|board.nte does not exist (looked in $PWD)|$out board.nte bom.csv DEMO pins.qmx
programs not built|$work/empty|2|programs are not built;cmake -S $src -B $src/build -DQM_BUILD_TESTS=OFF;cmake --build $src/build|$out ${demo[*]}
failing program|$work/failing|1|QM_TraceSig failed with exit code 3;QM_TraceSig: the disk is full;$out was left as it was|$out ${demo[*]}
OUT_FOLDER is a file|$bin|2|the output folder $work/afile exists and is not a folder|$work/afile ${demo[*]}
OUT_FOLDER cannot be made|$bin|2|the output folder $work/afile/out cannot be made|$work/afile/out ${demo[*]}
OUT_FOLDER a link to nothing|$bin|2|the output folder $work/dangling is a link to nothing|$work/dangling ${demo[*]}
option after the operands|$bin|2|--cons comes after OUT_FOLDER: options come first;usage: chain.sh|$out ${demo[*]} --cons extra-cons.qmx
EOF
[ "$(cat "$work/afile")" = "my file" ] || fail "OUT_FOLDER is a file: the file was changed"
[ ! -e "$work/nowhere" ] || fail "OUT_FOLDER a link to nothing: its target was made"

# flock: missing, it is told with the other programs before anything is
# made; failing, it is not taken for a lock that another run holds.
mkdir "$work/no-flock" "$work/failing-flock"
cp -s /usr/bin/* "$work/no-flock/" 2>/dev/null
rm "$work/no-flock/flock"
printf '#!/bin/sh\necho "flock: 9: No locks available" >&2\nexit 1\n' >"$work/failing-flock/flock"
chmod +x "$work/failing-flock/flock"
PATH=$work/no-flock chain "$bin" "$work/new-out" "${demo[@]}"
[ $code = 2 ] || fail "flock missing: exit $code, not 2"
grep -qF "flock, which locks OUT_FOLDER, is missing" "$work/stderr" ||
  fail "flock missing: it says $(cat "$work/stderr")"
[ ! -e "$work/new-out" ] || fail "flock missing: OUT_FOLDER was made"
[ ! -s "$work/stdout" ] || fail "flock missing: a program ran"
before=$(snapshot)
PATH=$work/failing-flock:$PATH chain "$bin" "$out" "${demo[@]}"
[ $code = 2 ] || fail "failing flock: exit $code, not 2"
grep -qF "the output folder $out cannot be locked: flock failed with exit code 1" "$work/stderr" ||
  fail "failing flock: it says $(cat "$work/stderr")"
! grep -q "waiting" "$work/stderr" || fail "failing flock: taken for another run's lock"
[ ! -s "$work/stdout" ] || fail "failing flock: a program ran"
[ "$(snapshot)" = "$before" ] || fail "failing flock: OUT_FOLDER was changed"

# The programs do not get the lock's descriptor: a process that one of them
# leaves behind does not keep OUT_FOLDER locked once the run has ended.
fake_bin "$work/lingering" "sleep 300 </dev/null >/dev/null 2>&1 & echo \$! >'$work/lingering.pid'
exec '$bin/QM_TraceSig' \"\$@\""
chain "$work/lingering" "$out" "${demo[@]}"
has_results "a process left behind" "$out"
flock -n "$out" true || fail "a process left behind: it holds the lock on OUT_FOLDER"
kill "$(cat "$work/lingering.pid")"

# The README's example of the public boards, run without BOARDS_DIR, says to
# set it before anything runs.
example=$(awk '/^```sh$/ { block = ""; inside = 1; next }
  /^```$/ { if (inside && block ~ /BOARDS_DIR/) { printf "%s", block; exit } inside = 0; next }
  inside { block = block $0 "\n" }' "$src/README.md")
mkdir "$work/readme-home"
code=0
(cd "$src" && env -u BOARDS_DIR HOME="$work/readme-home" BIN_DIR="$bin" bash -c "$example") \
  </dev/null >"$work/stdout" 2>"$work/stderr" || code=$?
if [ -z "$example" ] || [ $code = 0 ] || ! grep -q "BOARDS_DIR" "$work/stderr" ||
   [ -n "$(ls -A "$work/readme-home")" ]; then
  fail "README's public board without BOARDS_DIR: exit $code, it says: $(cat "$work/stderr")"
fi

# A full disk when the run writes its first file: a failed step.
mkdir "$disk"
if mount -t tmpfs -o size=512k tmpfs "$disk" 2>/dev/null; then
  mkdir -p "$disk/out/pages"
  echo "old project" >"$disk/out/project.qmp"
  echo "old page" >"$disk/out/pages/old.html"
  head -c 1M /dev/zero >"$disk/filler" 2>/dev/null
  before=$(snapshot "$disk/out")
  chain "$bin" "$disk/out" "${demo[@]}"
  [ $code = 1 ] || fail "full disk: exit $code, not 1"
  for message in "the new project $disk/out/.chain-" "cannot be written" "$disk/out was left as it was"; do
    grep -qF -- "$message" "$work/stderr" || fail "full disk: no \"$message\" in: $(cat "$work/stderr")"
  done
  remove_kept_folder "full disk" "$disk/out"
  [ "$(snapshot "$disk/out")" = "$before" ] || fail "full disk: OUT_FOLDER was changed"
  umount "$disk"
else
  echo "chain_test: no tmpfs can be mounted; the full disk is not tried"
fi

# Operands are used as given, from the folder the script runs in: an
# OUT_FOLDER whose name ends in a newline is not the folder without it, names
# that begin with "-" are files, and an exported CDPATH changes nothing.
mkdir -p "$work/victim/pages" "$work/elsewhere/cd-out"
echo "mine" >"$work/victim/pages/mine.html"
echo "the victim's" >"$work/victim/project.qmp"
echo "not for the chain" >"$work/elsewhere/cd-out/keep.txt"
victim=$(snapshot "$work/victim")
elsewhere=$(snapshot "$work/elsewhere")
chain "$bin" --cons extra-cons.qmx $'../victim\n' "${demo[@]}"
has_results "OUT_FOLDER ending in a newline" "$work/victim"$'\n'
[ "$(snapshot "$work/victim")" = "$victim" ] || fail "OUT_FOLDER ending in a newline: ../victim was changed"
cp board.net ./-n.net
chain "$bin" --cons extra-cons.qmx -x -n.net bom.csv DEMO pins.qmx
has_results "operands that begin with -" "$PWD/-x"
CDPATH=$work/elsewhere chain "$bin" --cons extra-cons.qmx cd-out "${demo[@]}"
has_results "CDPATH exported" "$PWD/cd-out"
[ "$(snapshot "$work/elsewhere")" = "$elsewhere" ] || fail "CDPATH exported: the folder on CDPATH was changed"

# Another user (65534): OUT_FOLDER whose parent (root's) the user may not
# write, one of root's in the user's own folder, and a replace that fails
# half way (a pages folder left root's by an earlier run as root: moving it
# needs the right to write it), which must put back what it had replaced.
if [ "$(id -u)" = 0 ] &&
   setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$bin/QM_NetImport" -a -r "$chain"; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work"
  mkdir -p "$work/shut/out" "$work/home/theirs"
  mine=$work/home/mine
  cp -R "$out" "$mine"
  chown 65534:65534 "$work/shut/out" "$work/home"
  chown -R 65534:65534 "$mine"
  chown root:root "$mine/pages"
  chmod 555 "$work/shut"

  chain "$bin" --cons extra-cons.qmx "$work/shut/out" "${demo[@]}"
  has_results "parent not writable" "$work/shut/out"
  no_run_folder_left "parent not writable" "$work/shut/out"

  chain "$bin" "$work/home/theirs" "${demo[@]}"
  [ $code = 2 ] || fail "OUT_FOLDER not writable: exit $code, not 2"
  grep -qF "the output folder $work/home/theirs cannot be written" "$work/stderr" ||
    fail "OUT_FOLDER not writable: it says $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "OUT_FOLDER not writable: a program ran"

  before=$(snapshot "$mine")
  chain "$bin" "$mine" "${demo[@]}"
  [ $code = 1 ] || fail "failed replace: exit $code, not 1"
  for message in "could not replace the old ones in $mine" "$mine was left as it was"; do
    grep -qF -- "$message" "$work/stderr" || fail "failed replace: no \"$message\" in: $(cat "$work/stderr")"
  done
  remove_kept_folder "failed replace" "$mine"
  [ "$(snapshot "$mine")" = "$before" ] || fail "failed replace: OUT_FOLDER was changed"

  # Old results that cannot all be removed (a read-only folder in the old
  # pages): the new ones are in place, and it says where the rest is.
  stuck=$work/home/stuck
  cp -R "$out" "$stuck"
  mkdir "$stuck/pages/kept"
  echo "old page" >"$stuck/pages/kept/old.html"
  chown -R 65534:65534 "$stuck"
  chmod 555 "$stuck/pages/kept"
  chain "$bin" "$stuck" "${demo[@]}"
  has_results "old results not all removed" "$stuck"
  [ ! -e "$stuck/pages/kept" ] || fail "old results not all removed: old pages are among the new"
  kept=$(find "$stuck" -maxdepth 1 -name '.chain-*')
  grep -qF "the old ones could not all be removed: the rest of them is in $kept/" "$work/stderr" ||
    fail "old results not all removed: it says $(cat "$work/stderr")"
  if [ -z "$kept" ] || [ ! -e "$kept/old-pages/kept/old.html" ]; then
    fail "old results not all removed: the rest is not in the folder named"
  fi
  chmod -R u+w "$stuck"
  as=()
else
  echo "chain_test: not root, or user 65534 cannot run the programs; the other user's cases are not tried"
fi

# Two runs into one folder at once, with different key prefixes, so that
# their results differ. The second comes while the first holds the lock
# (whose QM_TraceSig goes on once the second has said that it waits, or has
# ended), waits for it and says so once. mv takes a while, so that without
# the wait their replaces would overlap.
mkdir "$work/slow-mv"
printf '#!/bin/sh\nsleep 0.3\nexec %s "$@"\n' "$(command -v mv)" >"$work/slow-mv/mv"
chmod +x "$work/slow-mv/mv"
fake_bin "$work/holding" "touch '$work/holding.started'; until [ -e '$work/go' ]; do sleep 0.01; done
exec '$bin/QM_TraceSig' \"\$@\""
both=$work/both
declare -A pids
# start_run PREFIX BIN_DIR: starts a run into both; sets pid.
start_run() {
  PATH=$work/slow-mv:$PATH BIN_DIR=$2 bash "$chain" "$both" board.net bom.csv "$1" pins.qmx \
    </dev/null >/dev/null 2>"$work/$1.stderr" &
  pid=$!
  pids[$1]=$pid
}
start_run DEMO "$work/holding"
until [ -e "$work/holding.started" ] || ended; do sleep 0.01; done
start_run OTHER "$bin"
until grep -qF "waiting for the other run" "$work/OTHER.stderr" || ended; do sleep 0.01; done
touch "$work/go"
for prefix in DEMO OTHER; do
  code=0
  wait "${pids[$prefix]}" || code=$?
  [ $code = 0 ] || fail "two runs at once: the run with $prefix: exit $code: $(cat "$work/$prefix.stderr")"
done
waits=$(cat "$work/DEMO.stderr" "$work/OTHER.stderr" |
  grep -cxF "chain.sh: waiting for the other run into $both to end")
[ "$waits" = 1 ] || fail "two runs at once: \"waiting\" said $waits times, not once"
last=$(sed -n '1s/^== QM_NetImport board.net \([A-Z]*\)$/\1/p' "$both/run.log")
case $last in
  DEMO) other=OTHER ;;
  OTHER) other=DEMO ;;
  *) fail "two runs at once: run.log begins with $(head -n 1 "$both/run.log")" ;;
esac
if [ -n "$last" ] && { grep -q "$other\." "$both/project.qmp" || ! grep -q "$last\." "$both/project.qmp" ||
   [ ! -e "$both/pages/EachDevice_$last.VIN.html" ] || [ -e "$both/pages/EachDevice_$other.VIN.html" ]; }; then
  fail "two runs at once: the log, the project and the pages are not of one run"
fi
no_run_folder_left "two runs at once" "$both"

# An interrupt while a program runs: the script ends by the signal once the
# program has ended (which waits for the signal), the old results stay and
# the run's folder is removed.
fake_bin "$work/waiting" "touch '$work/started'; until [ -e '$work/sent' ]; do sleep 0.01; done"
before=$(snapshot)
BIN_DIR=$work/waiting bash "$chain" "$out" "${demo[@]}" >/dev/null 2>&1 &
pid=$!
until [ -e "$work/started" ] || ended; do sleep 0.01; done
kill -TERM "$pid"
touch "$work/sent"
code=0
wait "$pid" || code=$?
[ $code = 143 ] || fail "interrupt: exit $code, not 143"
[ "$(snapshot)" = "$before" ] || fail "interrupt: OUT_FOLDER was changed"
no_run_folder_left "interrupt"

[ $status = 0 ] && echo "chain_test: all passed"
exit $status
