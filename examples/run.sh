#!/usr/bin/env bash
# Builds Quillmark and runs the whole chain on the demo board in
# examples/demo-board (examples/chain.sh), writing the project, the net pages
# and the programs' messages to examples/out/; then checks the pages in a
# headless browser (with a screenshot, examples/out/netpage.png) and prints
# the power verdicts of the parts, which must be those of
# examples/demo-board/verdicts.txt. Ends with the exit code of the first step
# that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-browser-deps.sh

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
echo "== build"
programs=(QM_NetImport QM_BomToUnits QM_ExtToUnits QM_ExtToCons QM_TraceGnd QM_TraceVcc
          QM_TraceSig QM_PathReduce QM_PowerEval QM_NetPages qm-chain)
cmake -S . -B build >/dev/null
cmake --build build -j "$jobs" --target "${programs[@]}" >/dev/null

board=examples/demo-board
out=examples/out
rm -rf "$out"
echo "== chain (messages in $out/run.log)"
# From the board's own folder, as a designer runs it; the chain reads the
# example's symbols.qmx after pins.qmx by default.
(cd "$board" && bash ../chain.sh --cons extra-cons.qmx ../out board.net bom.csv DEMO pins.qmx)

echo "== browser check"
check=$out/browser-check.log
if ! bash tests/browser/run.sh "$out/pages" "$out/netpage.png" >"$check"; then
  tail -n 1 "$check" >&2
  exit 1
fi
tail -n 2 "$check"

echo "== verdicts"
awk -f examples/verdicts.awk "$out/project.qmp" | tee "$out/verdicts.txt"
# The demo's verdicts are known: a change of them is a fault of the chain or of the data.
if ! diff -u "$board/verdicts.txt" "$out/verdicts.txt" >&2; then
  echo "The verdicts differ from $board/verdicts.txt" >&2
  exit 1
fi
echo
echo "The project is $out/project.qmp. Open $out/pages/EachDevice_DEMO.VIN.html"
echo "in a browser to see a page; the nets in its path tree link to their own pages."
