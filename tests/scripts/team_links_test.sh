#!/usr/bin/env bash
# Runs the programs as the members of a team would, in the team's folder
# (root:team 2770, not sticky), where every member may put a link:
# - Alice's link in place of Bob's input, to Bob's private file, is refused
#   before the load for every import program Bob runs, and nothing of the
#   file reaches any output;
# - Alice's link as root's output project, input project or pages folder,
#   to Bob's files, is refused before the load, and Bob's files stay;
# - a link of Bob's own, of root or of the folder's owner is followed, and
#   so is an input named through /proc (/dev/stdin);
# - a folder whose ACL lets Alice write counts as the team's folder;
# - Alice's own folders in the team's folder (one she swapped in for the
#   board's, one she made) hold no link of hers for anyone else: not Bob's
#   input (also named through /proc/self/cwd), not root's output project,
#   existing or new.
# Users and groups are numbers (Alice 1001, Bob 1002, Carol 1003, the team
# 2000). Needs root (to switch users); skipped otherwise. The ACL case needs
# setfacl and skips without it.
#
#   team_links_test.sh BIN_DIR [SOURCE_DIR]   (the source folder is not needed)
set -u
bin=$(cd "$1" && pwd)
gen=$bin/../bench/qm_gen_board
# shellcheck source=other_users.sh
. "$(dirname "$0")/other_users.sh"

alice=1001 bob=1002 carol=1003 team=2000

# refused LINK: the reason why LINK, another user's link, is not followed.
refused() {
  echo "the link $1 in the shared folder ${1%/*} belongs to another user ($(user_text $alice)): not followed"
}

# The team's folder, and Bob's home with a private file and a project.
mkdir -m 2770 team
chown 0:$team team
mkdir -m 0700 bob
chown $bob:$bob bob
as $bob $team sh -c 'umask 077 && printf "[>]KEY:SECRET-LINE,;\n" >bob/private.qmx &&
  printf "[>]KEY:OWN-LINE,;\n" >bob/own.qmx && printf "\n" >bob/p.qmp && cp bob/p.qmp bob/work.qmp &&
  mkdir bob/site && echo "Bob'"'"'s page" >bob/site/index.html && mkdir -m 2770 team/board &&
  cp bob/own.qmx team/board/pins.qmx'
# A board with nets, whose pages would land where the pages folder leads.
mkdir gen
"$gen" --pins 200 --out gen >/dev/null || { echo "qm_gen_board failed"; exit 1; }
mv gen/board.prj board.qmp
rm -rf gen

label="Alice's link in place of Bob's input"
as $alice $team ln -sf "$work/bob/private.qmx" team/board/pins.qmx
while IFS='|' read -r program reader; do
  label="Alice's link as Bob's input to $program"
  as $bob $team "$bin/$program" bob/p.qmp bob/out.qmp team/board/pins.qmx "" "0 0 1 2 3 4"
  [ $code = 1 ] || fail "exit $code, not 1"
  want="$program st:
[$reader] *** error  入力ファイル(team/board/pins.qmx)を開けません"
  [ "$out" = "$want" ] || fail "standard output: $out"
  want="Error: [$reader] *** error  入力ファイルを開けません
team/board/pins.qmx: $(refused team/board/pins.qmx)"
  [ "$err" = "$want" ] || fail "standard error (nothing loaded): $err"
  ! grep -q SECRET out err || fail "Bob's private file reached the output"
  [ ! -e bob/out.qmp ] || fail "Bob's output project was written"
done <<'EOF'
QM_ExtToUnits|_PFile2UA
QM_ExtToCons|_PFile2UA
QM_NetImport|File2Net
QM_BomToUnits|_PFile2UA
EOF

label="Alice's link as root's output project"
as $alice $team ln -s "$work/bob/work.qmp" team/out.qmp
code=0
"$bin/QM_PathReduce" board.qmp team/out.qmp >out 2>err || code=$?
[ $code = 1 ] || fail "exit $code, not 1"
want="cannot write project file team/out.qmp: $(refused team/out.qmp)"
[ "$(cat err)" = "$want" ] || fail "standard error: $(cat err)"
[ "$(cat bob/work.qmp)" = "" ] && [ "$(stat -c %u:%a bob/work.qmp)" = "$bob:600" ] ||
  fail "Bob's project was replaced"

label="Alice's link as root's input project"
printf '[PP_]ROOT-SECRET:x,;\n' >secret.qmp
chmod 0600 secret.qmp
as $alice $team ln -s "$work/secret.qmp" team/in.qmp
code=0
"$bin/QM_PathReduce" team/in.qmp root-out.qmp >out 2>err || code=$?
[ $code = 1 ] || fail "exit $code, not 1"
want="cannot read project file team/in.qmp: $(refused team/in.qmp)"
[ "$(cat err)" = "$want" ] || fail "standard error: $(cat err)"
[ ! -e root-out.qmp ] || fail "root's output was written"

label="Alice's link as root's pages folder"
as $alice $team ln -s "$work/bob/site" team/out
code=0
"$bin/QM_NetPages" board.qmp np.qmp team/out/ >out 2>err || code=$?
[ $code = 1 ] || fail "exit $code, not 1"
want="cannot write page files team/out/: $(refused team/out)"
[ "$(cat err)" = "$want" ] || fail "standard error: $(cat err)"
[ ! -e np.qmp ] || fail "QM_NetPages saved its project"
[ "$(ls bob/site)" = index.html ] || fail "pages were written into Bob's folder"

# followed LABEL UID COMMAND...: COMMAND run as UID, a member of the team,
# reads Bob's own.qmx.
followed() {
  label=$1
  local uid=$2
  shift 2
  as "$uid" "$team" "$@"
  [ $code = 0 ] || fail "exit $code: $err"
  grep -q OWN-LINE out || fail "the input was not read: $out"
}
as $bob $team ln -s "$work/bob/own.qmx" team/board/bobs.qmx
followed "Bob's own link" $bob "$bin/QM_ExtToUnits" bob/p.qmp bob/out.qmp team/board/bobs.qmx
ln -s "$work/bob/own.qmx" team/board/roots.qmx
followed "root's link" $bob "$bin/QM_ExtToUnits" bob/p.qmp bob/out.qmp team/board/roots.qmx
mkdir -m 2770 carols
chown $carol:$team carols
as $carol $team ln -s "$work/bob/own.qmx" carols/pins.qmx
followed "the folder owner's link" $bob "$bin/QM_ExtToUnits" bob/p.qmp bob/out.qmp carols/pins.qmx
followed "/dev/stdin" $bob "$bin/QM_ExtToUnits" bob/p.qmp bob/out.qmp /dev/stdin <bob/own.qmx
label="/dev/stdin as the project"
code=0
"$bin/QM_PathReduce" /dev/stdin stdin-out.qmp <board.qmp >out 2>err || code=$?
[ $code = 0 ] || fail "exit $code: $(cat err)"
"$bin/QM_PathReduce" board.qmp by-name.qmp >out 2>err
cmp -s stdin-out.qmp by-name.qmp || fail "not the project read by name"

# Alice moves the team's board folder aside and makes her own team/board
# (0755), and makes team/hers herself: her links there are the folder
# owner's, but she could put either folder in place, so no one else follows
# them, root included, and neither does a read through /proc/self/cwd.
label="Alice's own folders in the team's folder"
as $alice $team sh -c 'mv team/board team/board.old && mkdir -m 0755 team/board team/hers &&
  ln -s "$1/bob/private.qmx" team/board/pins.qmx && ln -s "$1/bob/work.qmp" team/board/out.qmp &&
  ln -s "$1/root-only/profile.sh" team/hers/profile.qmp && ln -s board.net team/hers/mine.net &&
  printf "\$NETS\nGND ; U1.1\n\$END\n" >team/hers/board.net' sh "$work"
[ $code = 0 ] || fail "cannot set up: $err"
mkdir -m 0700 root-only

# unheld LINK FOLDER: why Alice's link LINK in her folder FOLDER in the
# team's folder is not followed.
unheld() {
  echo "the link $1 in the folder $2, which another user ($(user_text $alice)) could have put" \
    "in the shared folder ${2%/*}, belongs to another user ($(user_text $alice)): not followed"
}

for pins in team/board/pins.qmx /proc/self/cwd/team/board/pins.qmx; do
  label="Alice's link in her folder as Bob's input $pins"
  as $bob $team "$bin/QM_ExtToUnits" bob/p.qmp team/o.qmp "$pins"
  [ $code = 1 ] || fail "exit $code, not 1"
  want="QM_ExtToUnits st:
[_PFile2UA] *** error  入力ファイル($pins)を開けません"
  [ "$out" = "$want" ] || fail "standard output: $out"
  want="Error: [_PFile2UA] *** error  入力ファイルを開けません
$pins: $(unheld "$pins" "${pins%/*}")"
  [ "$err" = "$want" ] || fail "standard error: $err"
  ! grep -q SECRET out err || fail "Bob's private file reached the output"
  [ ! -e team/o.qmp ] || fail "the output project in the team's folder was written"
done

label="Alice's link in her folder as root's output project"
code=0
"$bin/QM_PathReduce" board.qmp team/board/out.qmp >out 2>err || code=$?
[ $code = 1 ] || fail "exit $code, not 1"
want="cannot write project file team/board/out.qmp: $(unheld team/board/out.qmp team/board)"
[ "$(cat err)" = "$want" ] || fail "standard error: $(cat err)"
[ "$(cat bob/work.qmp)" = "" ] && [ "$(stat -c %u:%a bob/work.qmp)" = "$bob:600" ] ||
  fail "Bob's project was replaced"

label="Alice's link in her folder as root's new output, with her netlist"
printf '\n' >empty.qmp
code=0
"$bin/QM_NetImport" empty.qmp team/hers/profile.qmp team/hers/board.net >out 2>err || code=$?
[ $code = 1 ] || fail "exit $code, not 1"
want="cannot write project file team/hers/profile.qmp: $(unheld team/hers/profile.qmp team/hers)"
[ "$(cat err)" = "$want" ] || fail "standard error: $(cat err)"
[ -z "$(ls -A root-only)" ] || fail "a file was made in root's own folder: $(ls -A root-only)"

label="Alice's link in her own folder, for herself"
as $alice $team "$bin/QM_NetImport" empty.qmp team/hers/o.qmp team/hers/mine.net
[ $code = 0 ] || fail "exit $code: $err"

label="a folder whose ACL lets Alice write"
mkdir -m 0755 acl
if ! command -v setfacl >/dev/null || ! setfacl -m u:$alice:rwx acl 2>/dev/null; then
  echo "team_links_test: ACL case skipped (no setfacl or no ACLs here)"
  exit $status
fi
as $alice $team ln -s "$work/bob/private.qmx" acl/pins.qmx
code=0
"$bin/QM_NetImport" board.qmp root-out.qmp acl/pins.qmx >out 2>err || code=$?
[ $code = 1 ] || fail "exit $code, not 1"
[ "$(tail -n 1 err)" = "acl/pins.qmx: $(refused acl/pins.qmx)" ] || fail "standard error: $(cat err)"
! grep -q SECRET out err root-out.qmp 2>/dev/null || fail "Bob's private file reached the output"

exit $status
