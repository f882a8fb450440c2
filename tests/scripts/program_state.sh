#!/usr/bin/env bash
# Sourced by the tests that signal or stop a program they started: what the
# kernel says of the program whose process id is in `pid`.

# ended: the program has exited.
ended() {
  local s
  read -r s 2>/dev/null <"/proc/$pid/stat" || return 0
  s=${s##*) }
  [ "${s%% *}" = Z ]
}

# all_stopped: every thread of the program is stopped (or gone).
all_stopped() {
  local f s
  for f in /proc/"$pid"/task/*/stat; do
    read -r s 2>/dev/null <"$f" || continue
    s=${s##*) }
    [[ ${s%% *} == [tTZX] ]] || return 1
  done
}

# await FILE: waits until FILE exists; false when the program ended without
# making it.
await() {
  until [ -e "$1" ]; do
    if ended; then [ -e "$1" ]; return; fi
    sleep 0.01
  done
}
