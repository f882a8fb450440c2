#!/usr/bin/env bash
# Builds Quillmark and runs the import programs and the path reduction on the
# demo board in examples/demo-board, writing the project to examples/out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
bin=build/bin
board=examples/demo-board
out=examples/out
prj=$out/demo.qmp
rm -rf "$out"
mkdir -p "$out"
printf '\n' >"$prj"  # a new, empty project

log=$out/run.log  # what the programs write beside their progress lines

"$bin/QM_NetImport" "$prj" "$prj" "$board/board.net" DEMO 2>>"$log"
"$bin/QM_BomToUnits" "$prj" "$prj" "$board/bom.csv" DEMO "1 0 1 2 3 4" 2>>"$log"
"$bin/QM_ExtToUnits" "$prj" "$prj" "$board/pins.qmx" >>"$log" 2>&1
"$bin/QM_ExtToCons" "$prj" "$prj" "$board/extra-cons.qmx" >>"$log" 2>&1
"$bin/QM_PathReduce" "$prj" "$prj" 2>>"$log"

echo
echo "The demo board's project is in $prj"
echo "  units:       $(grep '^\[UL_\]' "$prj" | grep -c ',CAT:TYPE,')"
echo "  connections: $(grep -c '^\[CL_\]' "$prj")"
echo "  paths:       $(grep -c '^\[PL_\]' "$prj" || true)"
echo "The programs' other messages are in $log"
