#!/usr/bin/env bash
# Installs what the fuzz targets need, when the machine lacks it: what the
# normal build needs (tools/install-deps.sh), clang, and the runtime
# libraries of its libFuzzer and sanitizers (libclang-rt-N-dev for clang N).
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
if ! command -v clang++ >/dev/null; then
  missing+=(clang libclang-rt-dev)
else
  runtime="$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a"
  major=$(clang++ -dumpversion | cut -d. -f1)
  [ -f "$runtime" ] || missing+=("libclang-rt-$major-dev")
fi
bash tools/install-deps.sh "${missing[@]}"
