#!/usr/bin/env bash
# Runs Quillmark's whole chain on one board, as a designer would, into a new
# project: QM_NetImport, QM_BomToUnits, QM_ExtToUnits (each tagged file in
# the order given, then the symbol file), QM_ExtToCons (with --cons),
# QM_TraceGnd, QM_TraceVcc, QM_TraceSig, QM_PathReduce, QM_PowerEval and
# QM_NetPages; then puts the style sheet and icons beside the pages.
#
#   chain.sh [--cons CONNECTION_FILE] [--symbols SYMBOL_FILE | --no-symbols]
#            OUT_FOLDER NETLIST BOM KEY_PREFIX TAGGED_FILE...
#
# Runs from any folder; relative paths are taken from the folder it runs in,
# as they are given (a name that begins with "-" is a file name too).
# Writes OUT_FOLDER/project.qmp, the pages into OUT_FOLDER/pages/ and the
# programs' messages into OUT_FOLDER/run.log, replacing those three; nothing
# else in OUT_FOLDER is touched (it is made when missing).
# Before anything runs, the programs, the input files and OUT_FOLDER are
# checked: OUT_FOLDER must be a folder this user may write, or be missing
# and makeable. Then OUT_FOLDER is locked (flock on the folder itself) for
# the whole run: a run that finds it locked says "chain.sh: waiting for the
# other run into OUT_FOLDER to end" and waits for that run to end, so that
# two runs never mix their results.
# The chain runs in a hidden folder inside OUT_FOLDER (.chain- and six
# letters and digits), on its file system; only when every step has succeeded do its
# three results replace the old ones, each by a rename. The replace is all
# or nothing: should a rename fail, what was replaced is put back. The old
# results go into the run's folder, which is then removed.
# Prints one line per program: the paths in the project before and after it,
# and its wall time. The programs are those of BIN_DIR (default: build/bin
# of the checkout this script is in).
# The table's columns are those of "Ref,Value,Model,Maker,Imp" (the row,
# reference, value, model, maker and IMP columns "1 0 1 2 3 4").
# The symbol file gives the units their icons in the pages' path trees; it
# is read after the tagged files, since it chooses by the types they give.
# Default: netpages/symbols.qmx beside this script; --no-symbols reads none
# (for tagged files that give their own symbols).
# Exit code:
#   0    done;
#   1    a step failed (a program, whatever its own code, the page assets,
#        or making the run's folder and its first file, as on a full disk):
#        its messages are shown, OUT_FOLDER is left as it was and the run's
#        folder, with the log and the partial project, is kept; or the
#        replace failed: it says so, what was replaced is put back and the
#        run's folder, with the new results, is kept;
#   2    a wrong command line, an input file that is missing or unreadable,
#        programs that are not built, or an OUT_FOLDER that is no folder,
#        cannot be written or cannot be made (nothing is run);
#   128+N  ended by signal N (SIGINT, SIGTERM or SIGHUP). Until the run's
#        folder is made (while waiting for the lock, say) nothing is left to
#        clean up. While the chain runs, the run's folder is removed (further
#        signals are ignored until it is gone) and the old results stay. The
#        replace and its undo ignore signals. While the old results are
#        removed after it, the new ones are in place and a signal ends the
#        script, telling where the rest of the old ones is left.
set -euo pipefail
# "COMMAND | read VAR" sets VAR in this shell. Once the signals are caught,
# output is taken that way and never by a command substitution: bash 5.2
# can misparse a trap that comes while it expands one, and then neither
# cleans up nor ends by the signal.
shopt -s lastpipe
# With CDPATH set, cd may go to another folder of the same name and print it.
unset CDPATH
here=$(cd -- "$(dirname -- "$0")" && pwd)
checkout=$(cd -- "$here/.." && pwd)
bin=${BIN_DIR:-$checkout/build/bin}
usage() {
  echo "usage: chain.sh [--cons CONNECTION_FILE] [--symbols SYMBOL_FILE | --no-symbols]" \
       "OUT_FOLDER NETLIST BOM KEY_PREFIX TAGGED_FILE..." >&2
  echo "exit codes: 0 done, 1 a step or the replace failed, 2 a wrong command line," \
       "input or OUT_FOLDER (nothing is run), 128+N ended by signal N" >&2
  exit 2
}
cons=""
symbols=$here/netpages/symbols.qmx
while [ $# -gt 0 ]; do
  case $1 in
    --cons) [ $# -ge 2 ] || usage; cons=$2; shift 2 ;;
    --symbols) [ $# -ge 2 ] || usage; symbols=$2; shift 2 ;;
    --no-symbols) symbols=""; shift ;;
    *) break ;;
  esac
done
[ $# -ge 5 ] || usage
out=$1 netlist=$2 bom=$3 prefix=$4
shift 4

# as_file VARIABLE: a name in VARIABLE that begins with "-" gets "./" before
# it: the same file, which no program or command takes for an option.
as_file() {
  local -n file_name=$1
  case $file_name in -*) file_name=./$file_name ;; esac
}
for variable in out netlist bom cons symbols; do as_file $variable; done
tagged_files=()
for tagged in "$@"; do
  as_file tagged
  tagged_files+=("$tagged")
done
set -- "${tagged_files[@]}"

# Everything is checked before anything is written, and every fault is told.
ok=1
for program in QM_NetImport QM_BomToUnits QM_ExtToUnits QM_ExtToCons QM_TraceGnd \
               QM_TraceVcc QM_TraceSig QM_PathReduce QM_PowerEval QM_NetPages; do
  if [ ! -f "$bin/$program" ] || [ ! -x "$bin/$program" ]; then
    echo "chain.sh: the programs are not built: no $program in $bin" >&2
    echo "  build them with: cmake -S $checkout -B $checkout/build -DQM_BUILD_TESTS=OFF &&" \
         "cmake --build $checkout/build -j4" >&2
    echo "  or set BIN_DIR to the folder that holds them" >&2
    ok=0
    break
  fi
done
# fault WHAT NAME PROBLEM: tells of a fault of the file or folder NAME; a
# relative NAME is taken from the folder the script runs in, so that is told.
fault() {
  case $2 in
    /*) echo "chain.sh: the $1 $2 $3" >&2 ;;
    *) echo "chain.sh: the $1 $2 $3 (looked in $PWD)" >&2 ;;
  esac
  ok=0
}
# check_input WHAT FILE: tells when FILE is not a readable regular file.
check_input() {
  if [ ! -e "$2" ]; then fault "$1" "$2" "does not exist"
  elif [ ! -f "$2" ]; then fault "$1" "$2" "is not a regular file"
  elif [ ! -r "$2" ]; then fault "$1" "$2" "cannot be read"
  fi
}
check_input netlist "$netlist"
check_input "bill of materials" "$bom"
for tagged in "$@"; do
  check_input "tagged file" "$tagged"
done
if [ -n "$cons" ]; then check_input "connection file" "$cons"; fi
if [ -n "$symbols" ]; then check_input "symbol file" "$symbols"; fi
# OUT_FOLDER, when it exists, must be a folder this user may write (and read,
# for the lock); a missing one is made below.
if [ -d "$out" ]; then
  if [ ! -w "$out" ] || [ ! -x "$out" ] || [ ! -r "$out" ]; then
    fault "output folder" "$out" "cannot be written by this user"
  fi
elif [ -e "$out" ] || [ -L "$out" ]; then
  fault "output folder" "$out" "exists and is not a folder"
fi
[ $ok = 1 ] || exit 2
if ! mkdir -p -- "$out"; then
  fault "output folder" "$out" "cannot be made"
  exit 2
fi

# One run at a time into OUT_FOLDER: the lock, on the folder itself, is held
# until the script ends.
if ! exec 9<"$out"; then
  fault "output folder" "$out" "cannot be opened to lock it"
  exit 2
fi
if ! flock -n 9; then
  echo "chain.sh: waiting for the other run into $out to end" >&2
  flock 9
fi

# While the signals are caught, failures are checked where they happen and
# errexit is off: with it on, a child killed by the same Ctrl-C as the
# script can end the script from within its trap, before the clean-up.
set +e

# catch_signals: SIGINT, SIGTERM and SIGHUP run the function named in
# on_signal, with the signal's name and number; each stage of the run sets
# on_signal to what a signal must do there.
catch_signals() {
  trap '"$on_signal" INT 2' INT
  trap '"$on_signal" TERM 15' TERM
  trap '"$on_signal" HUP 1' HUP
}
# end_by_signal NAME NUMBER: ends the script by that signal, as its caller
# expects of an interrupted program.
end_by_signal() {
  trap - "$1"
  kill -s "$1" $$
  exit $((128 + $2))
}
# interrupted NAME NUMBER: removes the run's folder and ends by the signal.
# Further signals are ignored meanwhile, by rm too, so that a second Ctrl-C
# cannot leave the folder half removed.
interrupted() {
  trap '' INT TERM HUP
  if [ -n "$new" ]; then rm -rf -- "$new"; fi
  end_by_signal "$@"
}
# note NAME NUMBER: keeps the signal for later.
noted=()
note() { noted=("$@"); }

# The run's own folder, inside OUT_FOLDER and so on its file system, so that
# its results can replace the old ones by renames. mktemp runs with the
# signals ignored, and one that comes meanwhile is only noted and acted on
# once the folder's name is known: a folder of unknown name can't be removed.
# Its name is read whole (OUT_FOLDER's name may hold newlines), less the
# newline that mktemp puts after it.
new=""
on_signal=note
catch_signals
(trap '' INT TERM HUP; exec mktemp -d -- "$out/.chain-XXXXXX") | IFS= read -r -d '' new
new=${new%$'\n'}
on_signal=interrupted
if [ ${#noted[@]} -gt 0 ]; then interrupted "${noted[@]}"; fi
if [ -z "$new" ]; then
  echo "chain.sh: no folder for the run can be made in $out; it was left as it was" >&2
  exit 1
fi

prj=$new/project.qmp
pages=$new/pages/
log=$new/run.log

# failed: ends the script after a failed step, keeping the run's folder.
failed() {
  echo "$out was left as it was; this run's log and partial project are in $new/" >&2
  exit 1
}

if ! mkdir -- "$pages" || ! printf '\n' >"$prj"; then # a new, empty project
  echo "chain.sh: the new project $prj cannot be written" >&2
  failed
fi

paths() { grep -c '^\[PL_\]' "$prj" || true; }

# run PROGRAM ARGS...: runs one program on the project, its messages into the log.
run() {
  local program=$1 before after seconds start code=0
  shift
  paths | read -r before
  echo "== $program $*" >>"$log"
  start=$EPOCHREALTIME
  "$bin/$program" "$prj" "$prj" "$@" >>"$log" 2>&1 || code=$?
  if [ $code -ne 0 ]; then
    echo "$program failed with exit code $code; the end of $log:" >&2
    tail -n 5 -- "$log" >&2
    failed
  fi
  paths | read -r after
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%7.3f\n", b - a }' | IFS= read -r seconds
  printf '  %-14s paths %6d -> %6d  %s s\n' "$program" "$before" "$after" "$seconds"
}

run QM_NetImport "$netlist" "$prefix"
run QM_BomToUnits "$bom" "$prefix" "1 0 1 2 3 4"
for tagged in "$@" ${symbols:+"$symbols"}; do
  run QM_ExtToUnits "$tagged"
done
if [ -n "$cons" ]; then
  run QM_ExtToCons "$cons"
fi
run QM_TraceGnd
run QM_TraceVcc
run QM_TraceSig
run QM_PathReduce
run QM_PowerEval
run QM_NetPages "$pages"
code=0
python3 "$here/netpages/add_page_assets.py" "$pages" || code=$?
if [ $code -ne 0 ]; then
  echo "add_page_assets.py failed with exit code $code" >&2
  failed
fi

# move FROM TO: renames FROM to TO and notes it for undo.
moved=()
move() {
  mv -T -- "$1" "$2" && moved+=("$1" "$2")
}
# undo: renames back, the last first, what move has renamed; fails when one
# of them cannot be put back.
undo() {
  local i status=0
  for ((i = ${#moved[@]} - 2; i >= 0; i -= 2)); do
    mv -T -- "${moved[i + 1]}" "${moved[i]}" || status=1
  done
  return $status
}
# replace: each new result takes the place of the old one, which moves into
# the run's folder first (so that it can be put back); fails at the first
# rename that fails.
replace() {
  local name
  for name in project.qmp run.log pages; do
    if [ -e "$out/$name" ] || [ -L "$out/$name" ]; then
      move "$out/$name" "$new/old-$name" || return 1
    fi
    move "$new/$name" "$out/$name" || return 1
  done
}

# Every step succeeded. Signals are ignored during the replace and its
# undo, so that an interrupt never leaves old and new results mixed.
trap '' INT TERM HUP
if ! replace; then
  echo "chain.sh: the new results could not replace the old ones in $out" >&2
  if undo; then
    echo "$out was left as it was; this run's results are in $new/" >&2
  else
    echo "not all of the old results could be put back in $out;" \
         "the rest of them and this run's results are in $new/" >&2
  fi
  exit 1
fi

# old_results_left NAME NUMBER: ends by the signal while the old results are
# removed, telling where the rest of them is.
old_results_left() {
  if [ -e "$new" ]; then
    echo "chain.sh: interrupted; the new results are in $out;" \
         "the rest of the old ones is left in $new/" >&2
  fi
  end_by_signal "$@"
}
# The new results are in place; the old ones, in the run's folder, go with
# it. That can take long for many pages, so here a signal ends the script.
on_signal=old_results_left
catch_signals
rm -rf -- "$new"
