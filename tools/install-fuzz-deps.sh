#!/usr/bin/env bash
# Installs what the fuzz targets need besides the normal build, when the
# machine lacks it: clang, and the runtime libraries of its libFuzzer and
# sanitizers (libclang-rt-N-dev for clang N). Uses Debian's packages.
set -euo pipefail
missing=()
if ! command -v clang++ >/dev/null; then
  missing+=(clang libclang-rt-dev)
else
  runtime="$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a"
  major=$(clang++ -dumpversion | cut -d. -f1)
  [ -f "$runtime" ] || missing+=("libclang-rt-$major-dev")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
