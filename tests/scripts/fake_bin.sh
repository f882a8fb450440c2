#!/usr/bin/env bash
# Sourced by the chain's tests.
# fake_bin FOLDER COMMANDS: a programs' folder for BIN_DIR with the real
# programs of $bin and the chain, but a QM_TraceSig that runs COMMANDS (a
# shell script, given the program's arguments).
# shellcheck disable=SC2154 # bin is set by the test that sources this
fake_bin() {
  mkdir "$1"
  ln -s "$bin"/QM_* "$bin/qm-chain" "$1/"
  rm "$1/QM_TraceSig"
  printf '#!/bin/sh\n%s\n' "$2" >"$1/QM_TraceSig"
  chmod +x "$1/QM_TraceSig"
}

# quick_bin FOLDER REAL...: a programs' folder for BIN_DIR, for the cases
# that need no more, to be quick: the chain and the programs named REAL are
# those of $bin, the others do nothing.
quick_bin() {
  local folder=$1 program
  shift
  mkdir -m 0755 "$folder"
  ln -s "$bin/qm-chain" "$folder/"
  for program in "$bin"/QM_*; do
    program=${program##*/}
    if [[ " $* " == *" $program "* ]]; then
      ln -s "$bin/$program" "$folder/"
    else
      printf '#!/bin/sh\nexit 0\n' >"$folder/$program"
      chmod 755 "$folder/$program"
    fi
  done
}
