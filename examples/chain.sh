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
# The work is that of the program qm-chain (see `chain.sh --help` and the
# README's "Your own board"); this script only finds it, in BIN_DIR when it
# is set, else in build/bin of the checkout this script is in, and hands it
# the arguments and the folder of the example data (QM_EXAMPLES_DIR: this
# script's folder, for the default symbol file and the page assets). Its
# messages begin with "chain.sh:". Exit codes: 0 done, 1 a step or the
# replace failed, 2 a wrong command line, input or OUT_FOLDER, or the
# programs not built (nothing ran), 128+N ended by signal N.
set -u
unset CDPATH
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
if ! here=$(cd -P -- "$here" 2>/dev/null && pwd -P); then
  echo "chain.sh: the folder of the script, ${0%/*}, cannot be found" >&2
  exit 2
fi
checkout=${here%/*}
bin=${BIN_DIR:-$checkout/build/bin}
case $bin in /*) ;; *) bin=$(pwd -P)/$bin ;; esac
if [ ! -f "$bin/qm-chain" ] || [ ! -x "$bin/qm-chain" ]; then
  echo "chain.sh: the programs are not built: no qm-chain in $bin" >&2
  echo "  build them with: cmake -S ${checkout:-/} -B $checkout/build -DQM_BUILD_TESTS=OFF &&" \
       "cmake --build $checkout/build -j4" >&2
  echo "  or set BIN_DIR to the folder that holds them" >&2
  exit 2
fi
QM_EXAMPLES_DIR=$here exec -a chain.sh "$bin/qm-chain" "$@"
