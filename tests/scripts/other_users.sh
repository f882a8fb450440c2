#!/usr/bin/env bash
# Sourced first by the tests that run the programs as other users: skips the
# test unless it runs as root with setpriv, makes a work folder that every
# user may enter (removed at the end) and goes into it. `fail` notes a
# failure of the case that `label` names.

if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "$(basename "$0" .sh): skipped (needs root and setpriv)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cd "$work" || exit 1
status=0
fail() { echo "FAIL: $label: $*"; status=1; }

# user_text UID: the user as the messages name another user.
user_text() { getent passwd "$1" | cut -d: -f1 | grep . || echo "user $1"; }
