#!/usr/bin/env bash
# Runs Quillmark's whole chain (examples/chain.sh) on the real boards of
# ../shared/boards, each with its design data from bench/boards/<board>.qmx,
# into bench/out/boards/<board>/, and prints per board the paths before and
# after each program, its wall time, the number of pages and the power
# verdicts. With --browser it also checks every page in a headless browser
# and saves a screenshot of the page with the largest tree
# (bench/out/boards/<board>/largest.png).
#
#   bench/boards/run.sh [--browser]
#
# Builds a Release build without tests into BUILD_DIR (default build-bench).
# BOARDS_DIR (default ../shared/boards) holds the boards; the boards' files
# stay where they are. Exit code 1 when a program or the browser check fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
build_dir=${BUILD_DIR:-$repo/build-bench}
boards_dir=${BOARDS_DIR:-$repo/../shared/boards}
out_dir=$repo/bench/out/boards
browser=0
case ${1:-} in
  --browser) browser=1 ;;
  "") ;;
  *) echo "usage: bench/boards/run.sh [--browser]" >&2; exit 2 ;;
esac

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
