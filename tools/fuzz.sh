#!/usr/bin/env bash
# Builds the fuzz targets of the readers with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/ and runs
# every target for SECONDS (default 60), four at a time, one process each.
# Exits 1 when a target finds a fault (a crash, a sanitizer report, a leak,
# a timeout, a broken check); the input that shows it stays in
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
targets=(project netlist table tagged pieces)
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_FUZZ=ON -DQM_SANITIZE=ON -DQM_BUILD_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$dir" -j 4 --target qm_fuzzers
bash fuzz/collect_seeds.sh "$dir/seeds"
mkdir -p "$dir/logs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs target $1 and leaves its exit code in logs/$1.status. The pieces
# target reads project texts: it takes their seeds and words.
run_target() {
  local t=$1 form=$1
  [ "$t" = pieces ] && form=project
  mkdir -p "$dir/corpus/$t" "$dir/findings/$t"
  local code=0
  "$dir/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="fuzz/$form.dict" -artifact_prefix="$dir/findings/$t/" -print_final_stats=1 \
    "$dir/corpus/$t" "$dir/seeds/$form" >"$dir/logs/$t.log" 2>&1 || code=$?
  echo "$code" >"$dir/logs/$t.status"
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n || true; done
  run_target "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  if [ "$(cat "$dir/logs/$t.status")" = 0 ]; then
    echo "$t: $(grep -E '^#[0-9]+.*DONE' "$dir/logs/$t.log" | tail -1)"
  else
    failed=1
    echo "$t: FOUND A FAULT; log $dir/logs/$t.log; inputs in $dir/findings/$t/:"
    ls -t "$dir/findings/$t" | head -3
    grep -E 'ERROR|SUMMARY|fuzz check failed|runtime error' "$dir/logs/$t.log" | head -5
  fi
done
exit $failed
