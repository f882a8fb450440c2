#!/usr/bin/env bash
# Builds Quillmark and runs every test three times: in the normal build, in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer, and in a build
# with ThreadSanitizer. Checks and warnings-as-errors are on in all three.
# First it checks that every C++ file is formatted with the repository's
# .clang-format; last it fuzzes every reader for a minute (tools/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-browser-deps.sh

echo "== formatting"
# The files to check are those git tracks: outside a checkout there are none
# to name, and the check fails instead of passing on nothing.
if ! listed=$(git ls-files -- '*.h' '*.cpp') || [ -z "$listed" ]; then
  echo "the formatting check needs a git checkout with its C++ files" >&2
  exit 1
fi
mapfile -t sources <<<"$listed"
clang-format --dry-run --Werror "${sources[@]}"

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
for variant in normal sanitize thread; do
  dir=build-test-$variant
  options=(-DQM_SANITIZE=OFF -DQM_SANITIZE_THREAD=OFF)
  [ $variant = sanitize ] && options=(-DQM_SANITIZE=ON -DQM_SANITIZE_THREAD=OFF)
  [ $variant = thread ] && options=(-DQM_SANITIZE=OFF -DQM_SANITIZE_THREAD=ON)
  echo "== $variant build"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_CHECKS=ON "${options[@]}" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $variant tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done

# The unit tests run as root above, as in CI; they must pass for a user who
# is not root too (root may write what others may not, keep owners, keep the
# set-ID bits on a write). The user 65534 runs copies of them.
echo "== unit tests as an ordinary user"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  copies=$(mktemp -d)
  trap 'rm -rf "$copies"' EXIT
  find build-test-normal/tests -maxdepth 1 -type f -name '*_test' -perm -u+x -exec cp {} "$copies" \;
  chmod 0755 "$copies" "$copies"/*
  for unit_test in "$copies"/*; do
    (cd /tmp && setpriv --reuid=65534 --regid=65534 --clear-groups "$unit_test" --gtest_brief=1)
  done
else
  echo "(the tests above ran as an ordinary user)"
fi

echo "== browser tests"
bash tests/browser/selftest.sh
run_output=$(mktemp)
bash examples/run.sh | tee "$run_output"
# The README shows the lines that run.sh ends with: they must be its last.
shown=$(awk '/ends with the power verdicts/ { found = 1 }
  found && /^```$/ { if (inside) exit; inside = 1; next }
  inside' README.md)
if [ -z "$shown" ] || [ "$(tail -n "$(wc -l <<<"$shown")" "$run_output")" != "$shown" ]; then
  echo "examples/run.sh does not end with the lines that the README shows" >&2
  exit 1
fi
rm -f "$run_output"

echo "== fuzz"
bash tools/fuzz.sh 60

echo "== all passed: formatting, the tests of the normal, sanitizer and thread builds, the browser" \
     "tests, the example and the fuzzing"
