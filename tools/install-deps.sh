#!/usr/bin/env bash
# Installs what building and testing Quillmark needs, when the machine lacks
# it: a C++ compiler, CMake, GoogleTest, jemalloc, clang-format, the ACL
# tools (the shared-folder tests set ACLs as a user does), and the
# packages named as arguments (tools/install-fuzz-deps.sh names those of the
# fuzz build). Uses Debian's packages.
set -euo pipefail
missing=("$@")
command -v g++ >/dev/null || missing+=(g++)
command -v cmake >/dev/null || missing+=(cmake)
command -v make >/dev/null || missing+=(make)
command -v clang-format >/dev/null || missing+=(clang-format)
command -v git >/dev/null || missing+=(git)
command -v setfacl >/dev/null || missing+=(acl)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
dpkg-query -W -f='${Status}' libjemalloc-dev 2>/dev/null | grep -q "ok installed" ||
  missing+=(libjemalloc-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
