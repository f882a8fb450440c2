#!/usr/bin/env bash
# Builds the fuzz targets of the readers with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/ and runs
# every target for SECONDS (default 60), all at once, one process each.
# Exits 1 when a target finds a fault (a crash, a sanitizer report, a leak,
# a timeout, a broken round trip); the input that shows it stays in
# build-fuzz/findings/TARGET/. The corpus grows in build-fuzz/corpus/TARGET/
# from run to run. See fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tools/fuzz.sh [SECONDS]" >&2
  exit 2
fi
bash tools/install-fuzz-deps.sh

dir=build-fuzz
targets=(project netlist table tagged)
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_FUZZ=ON -DQM_SANITIZE=ON -DQM_BUILD_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$dir" -j 4 --target qm_fuzzers
bash fuzz/collect_seeds.sh "$dir/seeds"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/findings/$t" "$dir/logs"
  "$dir/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="fuzz/$t.dict" -artifact_prefix="$dir/findings/$t/" -print_final_stats=1 \
    "$dir/corpus/$t" "$dir/seeds/$t" >"$dir/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -E '^#[0-9]+.*DONE' "$dir/logs/$t.log" | tail -1)"
  else
    failed=1
    echo "$t: FOUND A FAULT; log $dir/logs/$t.log, input:" $(ls "$dir/findings/$t"/*)
    grep -E 'ERROR|SUMMARY|fuzz check failed|runtime error' "$dir/logs/$t.log" | head -5
  fi
done
exit $failed
