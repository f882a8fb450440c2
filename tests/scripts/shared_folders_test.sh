#!/usr/bin/env bash
# Runs the programs as other users (setpriv) in folders that several users
# share, as a user or an attacker meets them:
# - a sticky folder whose project belongs to another user is refused before
#   the load, and no page is written for a save that cannot happen;
# - root does not follow another user's link in a sticky, world-writable
#   folder to a file of that user's choice;
# - a member of the project's group who saves it keeps its group, so the
#   project's owner can save it again.
# Needs root (to switch users); skipped otherwise.
#
#   shared_folders_test.sh BIN_DIR [SOURCE_DIR]   (the source folder is not needed)
set -u
bin=$(cd "$1" && pwd)
gen=$bin/../bench/qm_gen_board
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "shared_folders_test: skipped (needs root and setpriv)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cd "$work" || exit 1
status=0
fail() { echo "FAIL: $label: $*"; status=1; }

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

# A board with paths, whose pages take a while: 2,000 pins, 200 paths.
mkdir gen
"$gen" --pins 2000 --paths 200 --out gen >/dev/null || { echo "qm_gen_board failed"; exit 1; }
mv gen/board_paths.prj board.qmp
rm -rf gen
chmod 0644 board.qmp

label="sticky folder, another user's project"
mkdir st pg
chmod 1777 st pg
echo "root's project" >st/root.qmp
chmod 0666 st/root.qmp
as 65534 - "$bin/QM_NetPages" board.qmp st/root.qmp pg/
[ $code = 1 ] || fail "exit $code, not 1"
want="cannot write project file st/root.qmp: the folder st refused the new file: Operation not permitted"
[ "$err" = "$want" ] || fail "standard error: $err"
[ -z "$(ls -A pg)" ] || fail "pages were written for a save that cannot happen"
[ "$(cat st/root.qmp)" = "root's project" ] || fail "root's project was changed"
[ "$(ls -A st)" = root.qmp ] || fail "files left in st: $(ls -A st)"

label="another user's link in a sticky folder"
mkdir shared
chmod 1777 shared
echo "root's own file" >victim.txt
ln -s "$work/victim.txt" shared/out.qmp
chown -h 65534:65534 shared/out.qmp
code=0
"$bin/QM_PathReduce" board.qmp shared/out.qmp >out 2>err || code=$?
[ $code = 1 ] || fail "exit $code, not 1"
want="cannot write project file shared/out.qmp: the link shared/out.qmp in the shared folder"
want+=" shared belongs to another user: not followed"
[ "$(cat err)" = "$want" ] || fail "standard error: $(cat err)"
[ "$(cat victim.txt)" = "root's own file" ] || fail "the link's target was replaced"
[ -L shared/out.qmp ] || fail "the link is gone"

label="a member of the project's group"
mkdir group
chown 0:2000 group
chmod 0775 group
cp board.qmp group/p.qmp
chown 1000:2000 group/p.qmp
chmod 0664 group/p.qmp
as 1001 2000 "$bin/QM_PathReduce" group/p.qmp group/p.qmp
[ $code = 0 ] || fail "user 1001: exit $code: $err"
[ "$(stat -c %u:%g:%a group/p.qmp)" = 1001:2000:664 ] ||
  fail "after user 1001's save the project is $(stat -c %u:%g:%a group/p.qmp), not 1001:2000:664"
as 1000 2000 "$bin/QM_PathReduce" group/p.qmp group/p.qmp
[ $code = 0 ] || fail "user 1000 cannot save it again: exit $code: $err"

exit $status
