#!/usr/bin/env bash
# Sourced first by the tests that run the programs as other users: skips the
# test unless it runs as root with setpriv, makes a work folder that every
# user may enter (removed at the end) and goes into it. `fail` notes a
# failure of the case that `label` names; `as` runs a command as another
# user.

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

# as UID GROUPS COMMAND...: runs COMMAND as the user UID (group UID) with
# the further groups GROUPS (comma-separated, or "-" for none); sets code,
# and out/err to its standard output and error.
as() {
  local uid=$1 groups=$2
  shift 2
  local group_option=--clear-groups
  [ "$groups" != - ] && group_option=--groups=$groups
  code=0
  setpriv --reuid="$uid" --regid="$uid" "$group_option" "$@" >out 2>err || code=$?
  out=$(cat out) err=$(cat err)
}
