#!/usr/bin/env bash
# Runs Quillmark's whole chain (examples/chain.sh) on two public boards, each
# with its design data from bench/boards/<board>.qmx, into
# bench/out/boards/<board>/, and prints per board the paths before and
# after each program, its wall time, the number of pages and the power
# verdicts. With --browser it also checks every page in a headless browser
# and saves a screenshot of the page with the largest tree
# (bench/out/boards/<board>/largest.png).
#
#   BOARDS_DIR=FOLDER bench/boards/run.sh [--browser]
#
# The boards' netlists and tables are not shipped with Quillmark: BOARDS_DIR,
# which the user sets, must hold libresolar-mppt-2420-hc/ and
# mnt-reform2-motherboard/, each with board.net and bom.csv (see
# bench/README.md, "Real boards"); the boards' files stay where they are.
# Builds a Release build without tests into BUILD_DIR (default build-bench).
# Exit code 1 when a program or the browser check fails; 2 for a wrong
# command line, or when BOARDS_DIR is unset or lacks a board's file (then
# nothing is built or run).
set -euo pipefail
boards=(libresolar-mppt-2420-hc mnt-reform2-motherboard)
boards_dir=${BOARDS_DIR:-}
case $boards_dir in
  "" | /*) ;;
  *) boards_dir=$PWD/$boards_dir ;;  # taken from the folder the script runs in
esac
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
build_dir=${BUILD_DIR:-$repo/build-bench}
out_dir=$repo/bench/out/boards
browser=0
case ${1:-} in
  --browser) browser=1 ;;
  "") ;;
  *) echo "usage: BOARDS_DIR=FOLDER bench/boards/run.sh [--browser]" >&2; exit 2 ;;
esac

# The boards' files, checked before anything is built.
missing=()
if [ -n "$boards_dir" ]; then
  for board in "${boards[@]}"; do
    for file in board.net bom.csv; do
      if [ ! -f "$boards_dir/$board/$file" ] || [ ! -r "$boards_dir/$board/$file" ]; then
        missing+=("$boards_dir/$board/$file")
      fi
    done
  done
fi
if [ -z "$boards_dir" ] || [ ${#missing[@]} -gt 0 ]; then
  {
    if [ -z "$boards_dir" ]; then
      echo "bench/boards/run.sh: BOARDS_DIR is not set."
    else
      echo "bench/boards/run.sh: these files are missing or cannot be read:"
      printf '  %s\n' "${missing[@]}"
    fi
    echo "Set BOARDS_DIR to a folder that holds each board's netlist (board.net, in Quillmark's"
    echo "netlist format) and table (bom.csv, with the columns Ref,Value,Model,Maker,Imp):"
    echo "  libresolar-mppt-2420-hc/board.net  libresolar-mppt-2420-hc/bom.csv"
    echo "  mnt-reform2-motherboard/board.net  mnt-reform2-motherboard/bom.csv"
    echo "They are not shipped with Quillmark: they are made from the design files of two"
    echo "open-hardware designs, which their publishers give:"
    echo "  libresolar-mppt-2420-hc  Libre Solar MPPT 2420 HC charge controller,"
    echo "                           https://github.com/LibreSolar/mppt-2420-hc (CERN-OHL-W v2)"
    echo "  mnt-reform2-motherboard  MNT Reform 2 motherboard,"
    echo "                           https://github.com/mntmn/reform (CERN-OHL-S v2)"
    echo "See bench/README.md, \"Real boards\"."
  } >&2
  exit 2
fi

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" >/dev/null

# board folder and key prefix; the prefix must be the one the board's .qmx uses
for entry in libresolar-mppt-2420-hc:MPPT mnt-reform2-motherboard:REFORM; do
  board=${entry%%:*} prefix=${entry##*:}
  data=$boards_dir/$board
  out=$out_dir/$board
  echo "== $board"
  BIN_DIR=$build_dir/bin bash examples/chain.sh --no-symbols "$out" "$data/board.net" \
    "$data/bom.csv" "$prefix" "bench/boards/$board.qmx"
  echo "  pages written: $(find "$out/pages" -name 'EachDevice_*.html' | wc -l)"
  awk -f examples/verdicts.awk "$out/project.qmp"
  if [ $browser = 1 ]; then
    bash tests/browser/run.sh "$out/pages" "$out/largest.png" >"$out/browser-check.log"
    tail -n 2 "$out/browser-check.log"
  fi
done
