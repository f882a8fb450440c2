#!/usr/bin/env bash
# Runs examples/chain.sh (the program qm-chain) where other users may write,
# as they meet it:
# - links on OUT_FOLDER's path: another user's link in a folder that its
#   group or others may write (sticky or not, or through a named user of its
#   ACL; in OUT_FOLDER's path or further up) and a link in /proc are refused
#   before anything runs, naming the link, its owner and its folder, and
#   nothing is written where it points; a link of the runner, of the
#   folder's owner or of root is followed;
# - an existing OUT_FOLDER of another user in a sticky folder that everyone
#   may write is refused, nothing written into it; one of the runner or of
#   the sticky folder's owner takes the results; in an OUT_FOLDER that is
#   such a folder, another user's log or project is not replaced, by root
#   either;
# - links on the input files' paths, in a team's folder where another
#   member replaced a file (or a folder) by a link: refused before anything
#   runs, for each kind of input, so that the file it points to is neither
#   read nor shown in the log; a link of the runner or of root is followed,
#   and /dev/stdin is read;
# - another user who may write OUT_FOLDER (a team's folder, or root's run
#   into a user's folder) swaps OUT_FOLDER itself while a program runs:
#   the results land in the folder the run entered, and the runner's
#   private files do not change (the swaps of the run's new folder before
#   it is entered are tested in tests/chain, with a hook between making it
#   and entering it);
# - a team's folder still takes the runs of its members in turn.
# The swaps are made by the other user while QM_TraceSig runs, each waiting
# for the other; the tests wait for files, not for time. Users are named as
# the messages name them (user_text), with or without names for their uids.
# Needs root (to switch users); skipped otherwise.
#
#   chain_shared_test.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
chain=$src/examples/chain.sh
# shellcheck source=other_users.sh
. "$src/tests/scripts/other_users.sh"
if ! setpriv --reuid=1000 --regid=1000 --clear-groups test -x "$bin/QM_NetImport" -a -r "$chain"; then
  echo "chain_shared_test: skipped (needs programs that user 1000 may run)"
  exit 0
fi
work=$(pwd -P)
cp -R "$src/examples/demo-board" "$work/board"
chmod -R a+rX "$work/board"
cd "$work/board" || exit 1
demo=(board.net bom.csv DEMO pins.qmx)

status=0
fail() { echo "FAIL: $name: $*" >&2; status=1; }
# as_user UID: the command that runs as user UID in the group 2000 (none for root).
as_user() {
  as=()
  [ "$1" = 0 ] || as=(setpriv --reuid="$1" --regid="$1" --groups=2000 --inh-caps=-all)
}
# chain UID ARGS...: runs the chain as user UID, with umask 002 (a team's),
# its standard input from the file `stdin` (or none); sets code.
chain() {
  as_user "$1"
  shift
  code=0
  (umask 002 && BIN_DIR=${programs:-$bin} "${as[@]}" bash "$chain" "$@") \
    <"${stdin:-/dev/null}" >"$work/stdout" 2>"$work/stderr" || code=$?
}
# shellcheck source=fake_bin.sh
source "$src/tests/scripts/fake_bin.sh"
# snapshot FOLDER: every name in FOLDER and the checksum of each file.
snapshot() { (cd "$1" && find . | sort && find . -type f -exec sha256sum {} + | sort -k2) 2>&1; }
# results FOLDER: the three results in FOLDER.
results() {
  (cd "$1" && find pages | sort && sha256sum project.qmp run.log && find pages -type f -exec sha256sum {} + |
    sort -k2) 2>&1
}
# old_results FOLDER OWNER: results of a run before, of user OWNER, in FOLDER.
old_results() {
  mkdir -p "$1/pages"
  echo "[PP_]old project" >"$1/project.qmp"
  echo "== QM_NetImport old log" >"$1/run.log"
  echo "old page" >"$1/pages/EachDevice_OLD.html"
  chown -R "$2:2000" "$1/project.qmp" "$1/run.log" "$1/pages"
}
# has_results FOLDER: the run succeeded and its results are in FOLDER.
has_results() {
  [ "$code" = 0 ] || fail "exit $code: $(tail -n 3 "$work/stderr")"
  awk -f "$src/examples/verdicts.awk" "$1/project.qmp" 2>/dev/null | cmp -s - verdicts.txt ||
    fail "the verdicts of the project in $1 are not those of verdicts.txt"
  [ -e "$1/pages/EachDevice_DEMO.VIN.html" ] || fail "no pages in $1"
}

# Links on OUT_FOLDER's path: a sticky folder that everyone may write
# (root's, as /tmp is), another such folder of user 1001, a folder that
# everyone may write but that is not sticky, a team's folder (root's, group
# 2000, not sticky), one led by user 1001 (1001's, group 2000), root's folder
# that a named user may write through its ACL, and root's private folder.
mkdir -m 1777 "$work/tmp" "$work/tmp1001"
mkdir -m 0777 "$work/open"
mkdir -m 2770 "$work/shared" "$work/led"
chgrp 2000 "$work/shared" "$work/led"
chown 1001 "$work/tmp1001" "$work/led"
mkdir -m 0700 "$work/private"
old_results "$work/private" 0
mkdir -m 0755 "$work/bob-work"
old_results "$work/bob-work" 1000
chown 1000 "$work/bob-work"
# link NAME TARGET OWNER: a link NAME to TARGET of user OWNER.
link() { ln -s "$2" "$1" && chown -h "$3" "$1"; }
link "$work/tmp/boardout" "$work/private" 1000
link "$work/tmp/up" "$work/private" 1000
link "$work/tmp1001/boardout" "$work/by-owner" 1001
link "$work/tmp/roots" "$work/by-root" 0
link "$work/open/boardout" "$work/private" 1000
link "$work/open/roots" "$work/by-root-for-1000" 0
link "$work/shared/out" "$work/bob-work" 1002
link "$work/led/boardout" "$work/by-leader" 1001
mkdir "$work/by-owner" "$work/by-root" "$work/by-root-for-1000" "$work/by-leader"
chown 1000 "$work/by-root-for-1000" "$work/by-leader"
acl=""
# refused LINK UID: why the link LINK of user UID is not followed.
refused() {
  local folder=.
  case $1 in */*) folder=${1%/*} ;; esac
  echo "the link $1 in the shared folder $folder belongs to another user ($(user_text "$2")): not followed"
}
mkdir -m 0755 "$work/acl"
if setfacl -m u:1002:rwx "$work/acl" 2>/dev/null; then
  link "$work/acl/boardout" "$work/private" 1002
  acl="a named user's link in a folder that the user may write by its ACL|0|$work/acl/boardout|2|the"
  acl+=" output folder $work/acl/boardout: $(refused "$work/acl/boardout" 1002)"
else
  echo "chain_shared_test: no ACL can be set here; a folder writable through its ACL is not tried"
fi
# A member's (1001's) own folder in the team's folder, and one that she put
# in place of the team's own board folder: no folder she could have put
# there makes her links trusted, for root or another member.
mkdir -m 0755 "$work/shared/hers"
chown 1001 "$work/shared/hers"
link "$work/shared/hers/out" "$work/bob-work" 1001
mkdir -m 2770 "$work/shared/board"
chgrp 2000 "$work/shared/board"
setpriv --reuid=1001 --regid=1001 --groups=2000 sh -c \
  'mv "$1/board" "$1/board.old" && mkdir -m 0755 "$1/board" && ln -s "$2" "$1/board/out"' \
  - "$work/shared" "$work/bob-work"
# unheld LINK: why 1001's link LINK in her folder in the team's folder is not followed.
unheld() {
  echo "the link $1 in the folder ${1%/*}, which another user ($(user_text 1001)) could have put in" \
    "the shared folder $work/shared, belongs to another user ($(user_text 1001)): not followed"
}
private=$(snapshot "$work/private")
# The case, the runner, OUT_FOLDER, the exit code and what standard error
# must say (fields split by ';') or, for a followed link, the folder that
# must get the results. What a refused OUT_FOLDER names stays as it was.
while IFS='|' read -r name runner out expected_code said; do
  [ -n "$name" ] || continue
  target_before=$(snapshot "$out")
  chain "$runner" "$out" "${demo[@]}"
  [ "$code" = "$expected_code" ] || fail "exit $code, not $expected_code: $(cat "$work/stderr")"
  if [ "$expected_code" = 2 ]; then
    IFS=';' read -ra messages <<<"$said"
    for message in "${messages[@]}"; do
      grep -qF -- "$message" "$work/stderr" || fail "no \"$message\" in: $(cat "$work/stderr")"
    done
    [ ! -s "$work/stdout" ] || fail "a program ran"
    [ "$(snapshot "$out")" = "$target_before" ] || fail "what $out names was changed"
  else
    has_results "$said"
  fi
  [ "$(snapshot "$work/private")" = "$private" ] || fail "root's private folder was changed"
done <<END
another user's link in a sticky folder|0|$work/tmp/boardout|2|chain.sh: the output folder $work/tmp/boardout: $(refused "$work/tmp/boardout" 1000)
another user's link further up|0|$work/tmp/up/out|2|the output folder $work/tmp/up/out: $(refused "$work/tmp/up" 1000)
a link in /proc|0|/proc/self/cwd/out|2|the output folder /proc/self/cwd/out: an open descriptor's name
the sticky folder owner's link|0|$work/tmp1001/boardout|0|$work/by-owner
root's own link in a sticky folder|0|$work/tmp/roots|0|$work/by-root
another user's link in a folder that everyone may write, not sticky|0|$work/open/boardout|2|the output folder $work/open/boardout: $(refused "$work/open/boardout" 1000)
root's link in a folder that everyone may write, for another user|1000|$work/open/roots|0|$work/by-root-for-1000
a member's link in a team's folder, for root|0|$work/shared/out|2|the output folder $work/shared/out: $(refused "$work/shared/out" 1002)
a member's link in a team's folder, for another member|1000|$work/shared/out|2|the output folder $work/shared/out: $(refused "$work/shared/out" 1002)
the leader's link in the folder the leader owns, for a member|1000|$work/led/boardout|0|$work/by-leader
a member's link in her own folder in a team's folder, for root|0|$work/shared/hers/out|2|the output folder $work/shared/hers/out: $(unheld "$work/shared/hers/out")
a member's link in a folder she swapped in, for root|0|$work/shared/board/out|2|the output folder $work/shared/board/out: $(unheld "$work/shared/board/out")
a member's link in a folder she swapped in, for another member|1000|$work/shared/board/out|2|the output folder $work/shared/board/out: $(unheld "$work/shared/board/out")
$acl
END
[ ! -e out ] || fail "a link in /proc: a folder was made where the script runs"

# Another user's OUT_FOLDER in a sticky folder that everyone may write is
# refused, however open it is, and so is a new one below it; one of the
# runner's or of the sticky folder's owner takes the results.
mkdir -m 0777 "$work/tmp/theirs" "$work/tmp1001/owners"
mkdir "$work/tmp/own"
chown 1002 "$work/tmp/theirs"
chown 1001 "$work/tmp1001/owners"
chown 1000 "$work/tmp/own"
# The case, the runner, OUT_FOLDER, the exit code and the folder refused.
while IFS='|' read -r name runner out expected_code theirs; do
  before=$(snapshot "$theirs")
  chain "$runner" "$out" "${demo[@]}"
  [ "$code" = "$expected_code" ] || fail "exit $code, not $expected_code: $(cat "$work/stderr")"
  if [ "$expected_code" = 2 ]; then
    grep -qxF "chain.sh: the output folder $out: the folder $theirs in the shared sticky folder ${theirs%/*} belongs to another user ($(user_text 1002)): only a folder of this user's or of that folder's owner is used there" \
      "$work/stderr" || fail "it says $(cat "$work/stderr")"
    [ "$(snapshot "$theirs")" = "$before" ] || fail "something was written into $theirs"
  else
    has_results "$out"
  fi
done <<END
another user's folder in a sticky folder, for root|0|$work/tmp/theirs|2|$work/tmp/theirs
another user's folder in a sticky folder, for a user|1000|$work/tmp/theirs|2|$work/tmp/theirs
a new folder in another user's folder in a sticky folder, for root|0|$work/tmp/theirs/new/out|2|$work/tmp/theirs
the sticky folder owner's folder|1000|$work/tmp1001/owners|0|
the runner's own folder in a sticky folder|1000|$work/tmp/own|0|
END

# Links on the input files' paths. A team's folder (root's, group 2000, not
# sticky) holds the board of user 1000, who runs the chain in it; user 1002
# replaced its pins.qmx by a link to 1000's private file and put links of
# their own for the other inputs and for the board's folder. The programs'
# folder does nothing after QM_ExtToUnits, to be quick.
team_board=$work/team-board
mkdir -m 2770 "$team_board"
chgrp 2000 "$team_board"
cp -R "$work/board" "$team_board/board"
mkdir -m 0700 "$work/bob"
echo "[>]KEY:SECRET-OF-1000,;X:1,;" >"$work/bob/secret.qmx"
mv "$team_board/board/pins.qmx" "$team_board/board/tagged.qmx"
chown -R 1000:2000 "$team_board/board" "$work/bob"
chmod 2770 "$team_board/board"
chmod 0600 "$work/bob/secret.qmx"
link "$team_board/board/pins.qmx" "$work/bob/secret.qmx" 1002
link "$team_board/board/their.net" board.net 1002
link "$team_board/board/their.csv" bom.csv 1002
link "$team_board/board/their-cons.qmx" extra-cons.qmx 1002
link "$team_board/board/their-symbols.qmx" tagged.qmx 1002
link "$team_board/alias" board 1002
link "$team_board/board/own.net" board.net 1000
link "$team_board/board/roots.net" board.net 0
quick_bin "$work/quick" QM_NetImport QM_BomToUnits QM_ExtToUnits
mkdir "$work/bob-out"
chown 1000 "$work/bob-out"
in_team=$team_board/board
cd "$in_team" || exit 1
# The case, the exit code, what standard error must say, the arguments.
while IFS='|' read -r name expected_code said args; do
  read -ra args <<<"$args"
  before=$(snapshot "$work/bob-out")
  programs=$work/quick chain 1000 "${args[@]}"
  [ "$code" = "$expected_code" ] || fail "exit $code, not $expected_code: $(cat "$work/stderr")"
  if [ "$expected_code" = 2 ]; then
    grep -qF -- "$said" "$work/stderr" || fail "no \"$said\" in: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "a program ran"
    [ "$(snapshot "$work/bob-out")" = "$before" ] || fail "the output folder was changed"
  else
    grep -q ',CAT:MAKER,VAL:CUI Devices,' "$work/bob-out/project.qmp" || fail "no results"
  fi
  ! grep -rq SECRET-OF-1000 "$work/bob-out" || fail "1000's private file is in the results"
done <<END
another member's link as the tagged file|2|chain.sh: the tagged file pins.qmx: $(refused pins.qmx 1002) (looked in $in_team)|$work/bob-out board.net bom.csv DEMO pins.qmx
another member's link as the netlist|2|the netlist their.net: $(refused their.net 1002)|$work/bob-out their.net bom.csv DEMO tagged.qmx
another member's link as the table|2|the bill of materials their.csv: $(refused their.csv 1002)|$work/bob-out board.net their.csv DEMO tagged.qmx
another member's link as the connection file|2|the connection file their-cons.qmx: $(refused their-cons.qmx 1002)|--cons their-cons.qmx $work/bob-out board.net bom.csv DEMO tagged.qmx
another member's link as the symbol file|2|the symbol file their-symbols.qmx: $(refused their-symbols.qmx 1002)|--symbols their-symbols.qmx $work/bob-out board.net bom.csv DEMO tagged.qmx
another member's link to the board's folder|2|the netlist $team_board/alias/board.net: $(refused "$team_board/alias" 1002)|$work/bob-out $team_board/alias/board.net bom.csv DEMO tagged.qmx
the runner's own link|0||$work/bob-out own.net bom.csv DEMO tagged.qmx
root's link|0||$work/bob-out roots.net bom.csv DEMO tagged.qmx
END
# /dev/stdin, a link in /proc, is read as the netlist.
stdin=board.net programs=$work/quick chain 1000 "$work/bob-out" /dev/stdin bom.csv DEMO tagged.qmx
name="/dev/stdin as the netlist"
[ $code = 0 ] || fail "exit $code: $(cat "$work/stderr")"
grep -q ',CAT:MAKER,VAL:CUI Devices,' "$work/bob-out/project.qmp" || fail "no results"
cd "$work/board" || exit 1

# Swaps by another user who may write OUT_FOLDER, while QM_TraceSig runs:
# it writes the step file (whole, by a rename) and waits for the done file,
# which the other user writes after the swap.
sync=$work/sync
mkdir -m 1777 "$sync"
fake_bin "$work/program-hook" "echo - >'$sync/step.new' && mv '$sync/step.new' '$sync/step'
until [ -e '$sync/done' ]; do sleep 0.01; done
exec '$bin/QM_TraceSig' \"\$@\""
chmod -R a+rX "$work/program-hook"
# attack UID FOLDER COMMANDS: runs COMMANDS as user UID in FOLDER once the
# hook has written the step file; sets attacker to its process.
attack() {
  rm -f "$sync/step" "$sync/done" "$sync/ended"
  as_user "$1"
  # shellcheck disable=SC2016 # the other user's shell expands them
  "${as[@]}" bash -c 'until [ -e "$0/step" ] || [ -e "$0/ended" ]; do sleep 0.01; done
    cd "$1" && eval "$2"; code=$?; touch "$0/done"; exit $code' "$sync" "$2" "$3" &
  attacker=$!
}

# The team's folder (root's, group 2000) and user 1000's folder, each with
# the results of a run before; user 1000's and root's private folders.
team=$work/team
mkdir -m 2775 "$team" "$team/out"
chgrp 2000 "$team" "$team/out"
chown 1000 "$team/out"
home=$work/home1000
mkdir -m 0755 "$home" "$home/work"
mkdir -m 0700 "$home/private" "$work/root-private"
for folder in "$home/private" "$work/root-private"; do
  echo "private project" >"$folder/project.qmp"
  echo "private log" >"$folder/run.log"
done
chown -R 1000 "$home"
for folder in "$team/out" "$home/work"; do
  old_results "$folder" 1000
done
# The case, the runner, the other user, OUT_FOLDER, the folder whose files
# must not change (a link to it is where the swap leads), and the swap. The
# results land in the folder the run entered, which the swap moved.
programs=$work/program-hook
while IFS='|' read -r name runner other out kept swap; do
  kept_before=$(snapshot "$kept")
  attack "$other" "$out" "$swap"
  chain "$runner" "$out" "${demo[@]}"
  touch "$sync/ended"
  wait "$attacker" || fail "the swap failed"
  has_results "$out.moved"
  [ "$(snapshot "$kept")" = "$kept_before" ] || fail "$kept was changed"
done <<EOF
team: OUT_FOLDER swapped while a program runs|1000|1002|$team/out|$home/private|run=\$(ls -A | grep '^\.chain-') && mkdir ../evil && ln -s "$home/private" "../evil/\$run" && mv "\$PWD" "\$PWD.moved" && ln -s evil "\$PWD"
root into a user's folder: OUT_FOLDER swapped while a program runs|0|1000|$home/work|$work/root-private|run=\$(ls -A | grep '^\.chain-') && mkdir ../evil2 && ln -s "$work/root-private" "../evil2/\$run" && mv "\$PWD" "\$PWD.moved" && ln -s evil2 "\$PWD"
EOF
programs=""

# Root's run into a folder that everyone may write (sticky, root's) that
# holds another user's log and project: neither is replaced, and nothing
# runs.
mkdir -m 1777 "$work/drop"
old_results "$work/drop" 1002
for result in run.log project.qmp; do
  name="root into a shared sticky folder with another user's $result"
  chown 0:0 "$work/drop/run.log" "$work/drop/project.qmp"
  chown 1002 "$work/drop/$result"
  before=$(snapshot "$work/drop")
  chain 0 "$work/drop" "${demo[@]}"
  [ "$code" = 2 ] || fail "exit $code, not 2: $(cat "$work/stderr")"
  grep -qxF "chain.sh: $work/drop/$result cannot be replaced: the file in the shared folder $work/drop belongs to another user ($(user_text 1002)): not replaced; choose another OUT_FOLDER or move it away" \
    "$work/stderr" || fail "it says $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "a program ran"
  [ "$(snapshot "$work/drop")" = "$before" ] || fail "$work/drop was changed"
done

# The team's folder takes the runs of its members in turn (with the team's
# umask), each replacing the other's results.
mkdir -m 2775 "$work/ours"
chgrp 2000 "$work/ours"
for member in 1000 1002 1000; do
  name="team's folder, run of $member"
  chain "$member" "$work/ours" "${demo[@]}"
  has_results "$work/ours"
  [ "$(stat -c %u:%g "$work/ours/project.qmp")" = "$member:2000" ] ||
    fail "the project is not $member's in the group 2000"
done

[ $status = 0 ] && echo "chain_shared_test: all passed"
exit $status
