#!/usr/bin/env bash
# Runs the programs as other users (setpriv) in folders that several users
# share, as a user or an attacker meets them:
# - a sticky folder whose project belongs to another user is refused before
#   the load, and no page is written for a save that cannot happen;
# - root does not replace another user's project or page in a sticky folder
#   that others may write;
# - root does not follow another user's link in a sticky, world-writable
#   folder to a file of that user's choice;
# - a member of the project's group who saves it keeps its group, so the
#   project's owner can save it again;
# - another user's link inside the path (a folder of the path) is refused
#   before the load, for a project and for a pages folder;
# - a folder's default ACL gives new projects and pages what it gives any
#   new file, and a project's own ACL stays through its owner's save;
# - the owner's save keeps the set-ID bits; a folder its user may write but
#   not list takes the save; an append-only project is found before the
#   work.
# Needs root (to switch users); skipped otherwise. The ACL cases need the
# ACL tools (setfacl, getfacl) and skip without them.
#
#   shared_folders_test.sh BIN_DIR [SOURCE_DIR]   (the source folder is not needed)
set -u
bin=$(cd "$1" && pwd)
gen=$bin/../bench/qm_gen_board
# shellcheck source=other_users.sh
. "$(dirname "$0")/other_users.sh"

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

label="sticky folder, root saves over another user's files"
mkdir st2 pg2
chmod 1777 st2 pg2
page="pg2/EachDevice_BRD.+3V3.html"
as 65534 - sh -c "umask 0; : >st2/result.qmp; : >'$page'"
code=0
"$bin/QM_PathReduce" board.qmp st2/result.qmp >out 2>err || code=$?
[ $code = 1 ] || fail "QM_PathReduce: exit $code, not 1"
want="cannot write project file st2/result.qmp: the file in the shared folder st2 belongs to"
want+=" another user ($(user_text 65534)): not replaced"
[ "$(cat err)" = "$want" ] || fail "QM_PathReduce: standard error: $(cat err)"
code=0
"$bin/QM_NetPages" board.qmp np2.qmp pg2/ >out 2>err || code=$?
[ $code = 1 ] || fail "QM_NetPages: exit $code, not 1"
want="cannot write page file $page: the file in the shared folder pg2/ belongs to another user"
want+=" ($(user_text 65534)): not replaced"
grep -qxF "$want" err || fail "QM_NetPages: standard error: $(cat err)"
for file in st2/result.qmp "$page"; do
  [ "$(stat -c %u:%a:%s "$file")" = 65534:666:0 ] || fail "$file is $(stat -c %u:%a:%s "$file")"
done
[ "$(ls pg2 | wc -l)" -gt 1 ] || fail "the other pages were not written"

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
want+=" shared belongs to another user ($(user_text 65534)): not followed"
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

label="another user's link inside the path"
mkdir tmp root-only
chmod 1777 tmp
chmod 0700 root-only
echo "root's project" >root-only/project.qmp
mkdir root-only/pages
echo "root's page" >root-only/pages/index.html
ln -s "$work/root-only" tmp/work
ln -s "$work/root-only/pages" tmp/site
chown -h 1000:1000 tmp/work tmp/site
code=0
"$bin/QM_PathReduce" board.qmp tmp/work/project.qmp >out 2>err || code=$?
[ $code = 1 ] || fail "QM_PathReduce: exit $code, not 1"
want="cannot write project file tmp/work/project.qmp: the link tmp/work in the shared folder tmp"
want+=" belongs to another user ($(user_text 1000)): not followed"
[ "$(cat err)" = "$want" ] || fail "QM_PathReduce: standard error: $(cat err)"
code=0
"$bin/QM_NetPages" board.qmp np.qmp tmp/site/ >out 2>err || code=$?
[ $code = 1 ] || fail "QM_NetPages: exit $code, not 1"
want="cannot write page files tmp/site/: the link tmp/site in the shared folder tmp"
want+=" belongs to another user ($(user_text 1000)): not followed"
[ "$(cat err)" = "$want" ] || fail "QM_NetPages: standard error (nothing loaded): $(cat err)"
[ ! -e np.qmp ] || fail "QM_NetPages saved its project"
[ "$(cat root-only/project.qmp)" = "root's project" ] || fail "root's project was replaced"
[ "$(ls root-only/pages)" = index.html ] && [ "$(cat root-only/pages/index.html)" = "root's page" ] ||
  fail "pages were written into root's folder ($(ls root-only/pages | wc -l) files there)"

# project_in FOLDER OWNER MODE: a new FOLDER of OWNER (user:group) with a
# copy of board.qmp, p.qmp, of OWNER and MODE.
project_in() {
  mkdir "$1"
  cp board.qmp "$1/p.qmp"
  chown "$2" "$1" "$1/p.qmp"
  chmod "$3" "$1/p.qmp"
}

label="the owner's save of a set-ID project"
project_in own 1000:1000 06754
as 1000 - "$bin/QM_PathReduce" own/p.qmp own/p.qmp
[ $code = 0 ] || fail "exit $code: $err"
[ "$(stat -c %a own/p.qmp)" = 6754 ] || fail "the mode is $(stat -c %a own/p.qmp), not 6754"

label="a folder its user may write but not list"
project_in drop 1000:1000 0644
chmod 0333 drop
as 1000 - "$bin/QM_PathReduce" drop/p.qmp drop/p.qmp
[ $code = 0 ] || fail "exit $code (the save was done): $err"
as 1000 - "$bin/QM_PathReduce" drop/p.qmp drop/p.qmp
[ $code = 0 ] || fail "the second save: exit $code: $err"

label="an append-only project"
cp board.qmp appended.qmp
mkdir appended
if chattr +a appended.qmp 2>/dev/null; then
  code=0
  "$bin/QM_NetPages" board.qmp appended.qmp appended/ >out 2>err || code=$?
  chattr -a appended.qmp
  [ $code = 1 ] || fail "exit $code, not 1"
  want="cannot write project file appended.qmp: the file is append-only or immutable: not replaced"
  [ "$(cat err)" = "$want" ] || fail "standard error (nothing loaded): $(cat err)"
  [ -z "$(ls -A appended)" ] || fail "pages were written for a save that cannot happen"
  cmp -s board.qmp appended.qmp || fail "the project was changed"
else
  echo "shared_folders_test: append-only case skipped (no chattr +a here)"
fi

if ! command -v setfacl >/dev/null || ! setfacl -m u:1001:rw- board.qmp 2>/dev/null; then
  echo "shared_folders_test: ACL cases skipped (no ACL tools or no ACLs here)"
  exit $status
fi
setfacl -b board.qmp

label="a folder's default ACL"
mkdir team
setfacl -m u:1001:rwx team
setfacl -d -m u::rw-,g::rw-,o::---,u:1001:rw- team
mkdir team/pages
touch team/touched
code=0
"$bin/QM_NetPages" board.qmp team/new.qmp team/pages/ >out 2>err || code=$?
[ $code = 0 ] || fail "exit $code: $(cat err)"
want=$(getfacl -c team/touched)
for file in team/new.qmp "team/pages/EachDevice_BRD.+3V3.html"; do
  [ "$(getfacl -c "$file")" = "$want" ] || fail "$file has the ACL $(getfacl -c "$file" | tr '\n' ' ')"
done
as 1001 - "$bin/QM_PathReduce" team/new.qmp team/new.qmp
[ $code = 0 ] || fail "user 1001 named in the ACL cannot save the new project: $err"
as 65534 - cat team/new.qmp
[ $code != 0 ] || fail "another user reads the new project"

label="a project's own ACL"
project_in acl 1000:2000 0600
setfacl -m u:1001:rw- acl/p.qmp
want=$(getfacl -c acl/p.qmp)
as 1000 - "$bin/QM_PathReduce" acl/p.qmp acl/p.qmp
[ $code = 0 ] || fail "exit $code: $err"
[ "$(getfacl -c acl/p.qmp)" = "$want" ] || fail "the ACL is $(getfacl -c acl/p.qmp | tr '\n' ' ')"
as 1001 - sh -c ': >>acl/p.qmp'
[ $code = 0 ] || fail "user 1001 named in the ACL cannot write the project: $err"
as 1002 2000 cat acl/p.qmp
[ $code != 0 ] || fail "a member of the file's group reads the project"

exit $status
