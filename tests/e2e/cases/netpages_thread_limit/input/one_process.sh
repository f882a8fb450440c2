#!/usr/bin/env bash
# Runs a command under a process limit of 1, so that it can start no thread.
# Root is not bound by the limit: as root the command runs as "nobody".
# The leak check of sanitizer builds needs a thread of its own at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if [ "$(id -u)" = 0 ]; then
  exec setpriv --reuid=65534 --regid=65534 --clear-groups bash -c 'ulimit -u 1 && exec "$0" "$@"' "$@"
fi
ulimit -u 1 && exec "$@"
