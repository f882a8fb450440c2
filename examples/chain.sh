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
# Runs from any folder; relative paths are taken from the folder it runs in.
# Writes OUT_FOLDER/project.qmp, the pages into OUT_FOLDER/pages/ and the
# programs' messages into OUT_FOLDER/run.log, replacing those three; nothing
# else in OUT_FOLDER is touched (it is made when missing).
# The chain runs in a new folder beside OUT_FOLDER (OUT_FOLDER.new- and six
# letters); only when every step has succeeded do its three results replace
# the old ones, each by a rename, and the folder is removed. So a run that
# fails or is interrupted leaves the old results as they were.
# Prints one line per program: the paths in the project before and after it,
# and its wall time. The programs are those of BIN_DIR (default: build/bin
# of the checkout this script is in).
# The table's columns are those of "Ref,Value,Model,Maker,Imp" (the row,
# reference, value, model, maker and IMP columns "1 0 1 2 3 4").
# The symbol file gives the units their icons in the pages' path trees; it
# is read after the tagged files, since it chooses by the types they give.
# Default: netpages/symbols.qmx beside this script; --no-symbols reads none
# (for tagged files that give their own symbols).
# Exit code: 0 done; 2 for a wrong command line, an input file that is
# missing or unreadable, or programs that are not built (nothing is run);
# else that of the first step that fails: its messages are shown, and its
# folder, with the log and the partial project, is kept. On SIGINT, SIGTERM
# or SIGHUP the new folder is removed and the script ends by that signal.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/.." && pwd)
bin=${BIN_DIR:-$checkout/build/bin}
usage() {
  echo "usage: chain.sh [--cons CONNECTION_FILE] [--symbols SYMBOL_FILE | --no-symbols]" \
       "OUT_FOLDER NETLIST BOM KEY_PREFIX TAGGED_FILE..." >&2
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

# Everything is checked before anything is written, and every fault is told.
ok=1
for program in QM_NetImport QM_BomToUnits QM_ExtToUnits QM_ExtToCons QM_TraceGnd \
               QM_TraceVcc QM_TraceSig QM_PathReduce QM_PowerEval QM_NetPages; do
  if [ ! -f "$bin/$program" ] || [ ! -x "$bin/$program" ]; then
    echo "chain.sh: the programs are not built: no $program in $bin" >&2
    echo "  build them with: cmake -S $checkout -B $checkout/build &&" \
         "cmake --build $checkout/build -j4" >&2
    echo "  or set BIN_DIR to the folder that holds them" >&2
    ok=0
    break
  fi
done
# check_input WHAT FILE: tells when FILE is not a readable regular file.
check_input() {
  local problem=""
  if [ ! -e "$2" ]; then problem="does not exist"
  elif [ ! -f "$2" ]; then problem="is not a regular file"
  elif [ ! -r "$2" ]; then problem="cannot be read"
  fi
  if [ -n "$problem" ]; then
    case $2 in
      /*) echo "chain.sh: the $1 $2 $problem" >&2 ;;
      *) echo "chain.sh: the $1 $2 $problem (looked in $PWD)" >&2 ;;
    esac
    ok=0
  fi
}
check_input netlist "$netlist"
check_input "bill of materials" "$bom"
for tagged in "$@"; do
  check_input "tagged file" "$tagged"
done
if [ -n "$cons" ]; then check_input "connection file" "$cons"; fi
if [ -n "$symbols" ]; then check_input "symbol file" "$symbols"; fi
[ $ok = 1 ] || exit 2

# The run's own folder, beside OUT_FOLDER on the same file system, so that
# its results can replace the old ones by renames.
new=""
interrupted() {
  trap - "$1"
  if [ -n "$new" ]; then rm -rf "$new"; fi
  kill -s "$1" $$
  exit $((128 + $(kill -l "$1")))
}
trap 'interrupted INT' INT
trap 'interrupted TERM' TERM
trap 'interrupted HUP' HUP
mkdir -p "$out"
out=$(cd "$out" && pwd -P)
new=$(mktemp -d "$out.new-XXXXXX")

prj=$new/project.qmp
pages=$new/pages/
log=$new/run.log
mkdir -p "$pages"
printf '\n' >"$prj" # a new, empty project

paths() { grep -c '^\[PL_\]' "$prj" || true; }

# failed CODE: ends the script after a failed step, keeping the run's folder.
failed() {
  echo "$out was left as it was; this run's log and partial project are in $new/" >&2
  exit "$1"
}

# run PROGRAM ARGS...: runs one program on the project, its messages into the log.
run() {
  local program=$1 before start code=0
  shift
  before=$(paths)
  echo "== $program $*" >>"$log"
  start=$EPOCHREALTIME
  "$bin/$program" "$prj" "$prj" "$@" >>"$log" 2>&1 || code=$?
  if [ $code -ne 0 ]; then
    echo "$program failed with exit code $code; the end of $log:" >&2
    tail -n 5 "$log" >&2
    failed $code
  fi
  printf '  %-14s paths %6d -> %6d  %s s\n' "$program" "$before" "$(paths)" \
    "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%7.3f", b - a }')"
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
  failed $code
fi

# Every step succeeded: the new results replace the old ones, each by a
# rename; the old pages move into the new folder and go with it. Signals are
# ignored meanwhile, so that an interrupt never leaves old and new results mixed.
trap '' INT TERM HUP
mv -T "$prj" "$out/project.qmp"
mv -T "$log" "$out/run.log"
if [ -e "$out/pages" ]; then
  mv "$out/pages" "$new/old-pages"
fi
mv -T "$new/pages" "$out/pages"
rm -rf "$new"
