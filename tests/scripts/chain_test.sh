#!/usr/bin/env bash
# Runs examples/chain.sh on a copy of the demo board. A good run replaces the
# project, the log and the pages of the run before and nothing else in its
# folder; a wrong input name, programs that are not built, a program that
# fails and an interrupt leave the results of the run before as they were.
#
#   chain_test.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
chain=$src/examples/chain.sh
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
cp -R "$src/examples/demo-board" "$work/board"
cd "$work/board" || exit 1
out=$work/out
demo=(board.net bom.csv DEMO pins.qmx)

status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# chain BIN_DIR ARGS...: runs the chain into OUT_FOLDER; sets code.
chain() {
  local programs=$1
  shift
  code=0
  BIN_DIR=$programs bash "$chain" "$@" </dev/null >"$work/stdout" 2>"$work/stderr" || code=$?
}
# Every folder and file of OUT_FOLDER with the checksum of each file.
snapshot() { (cd "$out" && find . -type d | sort && find . -type f -exec sha256sum {} + | sort -k2); }
no_new_folder_left() {
  if [ -n "$(find "$work" -maxdepth 1 -name 'out.new-*')" ]; then fail "$1: a new folder is left beside OUT_FOLDER"; fi
}
# fake_bin FOLDER COMMANDS: the real programs, but QM_TraceSig runs COMMANDS.
fake_bin() {
  mkdir "$1"
  ln -s "$bin"/QM_* "$1/"
  rm "$1/QM_TraceSig"
  printf '#!/bin/sh\n%s\n' "$2" >"$1/QM_TraceSig"
  chmod +x "$1/QM_TraceSig"
}

# A good run, into a folder that holds a file of the user's own.
mkdir "$out"
echo "my notes" >"$out/notes.txt"
chain "$bin" --cons extra-cons.qmx "$out" "${demo[@]}"
[ $code = 0 ] || fail "good run: exit $code: $(tail -n 3 "$work/stderr")"
expected="QM_NetImport QM_BomToUnits QM_ExtToUnits QM_ExtToUnits QM_ExtToCons QM_TraceGnd"
expected+=" QM_TraceVcc QM_TraceSig QM_PathReduce QM_PowerEval QM_NetPages"
[ "$(awk '{ print $1 }' "$work/stdout" | xargs)" = "$expected" ] ||
  fail "good run: the lines per program are $(cat "$work/stdout")"
awk -f "$src/examples/verdicts.awk" "$out/project.qmp" | cmp -s - verdicts.txt ||
  fail "good run: the project's verdicts are not those of verdicts.txt"
grep -q '^== QM_NetPages' "$out/run.log" || fail "good run: run.log lacks QM_NetPages"
for page in EachDevice_DEMO.VIN.html style1.css IMAGES; do
  [ -e "$out/pages/$page" ] || fail "good run: pages/$page is missing"
done
[ "$(cat "$out/notes.txt")" = "my notes" ] || fail "good run: the user's file was changed"
no_new_folder_left "good run"

# A second good run gives the same project and replaces the pages whole.
cp "$out/project.qmp" "$work/first.qmp"
touch "$out/pages/stale.html"
chain "$bin" --cons extra-cons.qmx "$out" "${demo[@]}"
[ $code = 0 ] || fail "second run: exit $code"
cmp -s "$work/first.qmp" "$out/project.qmp" || fail "second run: another project"
[ ! -e "$out/pages/stale.html" ] || fail "second run: a page of the run before is left"
[ -e "$out/pages/EachDevice_DEMO.VIN.html" ] || fail "second run: no pages"
[ -e "$out/notes.txt" ] || fail "second run: the user's file is gone"
no_new_folder_left "second run"

# Runs that must leave OUT_FOLDER as it was: the programs' folder, the exit
# code, what standard error must say (fields split by ';'), the arguments.
mkdir "$work/empty"
fake_bin "$work/failing" 'echo "QM_TraceSig: the disk is full" >&2; exit 3'
before=$(snapshot)
while IFS='|' read -r name programs expected_code messages args; do
  read -ra args <<<"$args"
  chain "$programs" "$out" "${args[@]}"
  [ "$code" = "$expected_code" ] || fail "$name: exit $code, not $expected_code"
  IFS=';' read -ra messages <<<"$messages"
  for message in "${messages[@]}"; do
    grep -qF -- "$message" "$work/stderr" || fail "$name: no \"$message\" in: $(cat "$work/stderr")"
  done
  [ "$(snapshot)" = "$before" ] || fail "$name: OUT_FOLDER was changed"
  if [ "$name" = "failing program" ]; then
    # The failed run's log stays where the message says, with the program's line.
    log=$(sed -n 's/^QM_TraceSig failed with exit code 3; the end of \(.*\):$/\1/p' "$work/stderr")
    case $log in
      "$work"/out.new-*/run.log) grep -q "the disk is full" "$log" || fail "$name: $log lacks the program's line"
                                rm -rf "$(dirname "$log")" ;;
      *) fail "$name: the message names no log beside OUT_FOLDER: $log" ;;
    esac
  fi
  no_new_folder_left "$name"
done <<EOF
typo in the netlist's name|$bin|2|board.nte does not exist (looked in $PWD)|board.nte bom.csv DEMO pins.qmx
programs not built|$work/empty|2|programs are not built;cmake -S $src -B $src/build;cmake --build $src/build|${demo[*]}
failing program|$work/failing|3|QM_TraceSig failed with exit code 3;QM_TraceSig: the disk is full;$out was left as it was|${demo[*]}
EOF

# An interrupt while a program runs: the script ends by the signal, the old
# results stay and the new folder is removed.
fake_bin "$work/slow" "touch '$work/started'; sleep 1"
BIN_DIR=$work/slow bash "$chain" "$out" "${demo[@]}" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ -e "$work/started" ] && break
  sleep 0.1
done
kill -TERM "$pid"
code=0
wait "$pid" || code=$?
[ $code = 143 ] || fail "interrupt: exit $code, not 143"
[ "$(snapshot)" = "$before" ] || fail "interrupt: OUT_FOLDER was changed"
no_new_folder_left "interrupt"

[ $status = 0 ] && echo "chain_test: all passed"
exit $status
