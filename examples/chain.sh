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
# else in OUT_FOLDER is touched.
# Prints one line per program: the paths in the project before and after it,
# and its wall time. The programs are those of BIN_DIR (default: build/bin
# of the checkout this script is in).
# The table's columns are those of "Ref,Value,Model,Maker,Imp" (the row,
# reference, value, model, maker and IMP columns "1 0 1 2 3 4").
# The symbol file gives the units their icons in the pages' path trees; it
# is read after the tagged files, since it chooses by the types they give.
# Default: netpages/symbols.qmx beside this script; --no-symbols reads none
# (for tagged files that give their own symbols).
# Exit code: that of the first program that fails (its messages are shown),
# 2 for a wrong command line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${BIN_DIR:-$here/../build/bin}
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
prj=$out/project.qmp
pages=$out/pages/
log=$out/run.log
rm -rf "$pages" "$prj" "$log"
mkdir -p "$pages"
printf '\n' >"$prj" # a new, empty project

paths() { grep -c '^\[PL_\]' "$prj" || true; }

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
    exit $code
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
python3 "$here/netpages/add_page_assets.py" "$pages"
