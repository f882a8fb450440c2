#!/usr/bin/env bash
# Runs examples/chain.sh where other users may write, as they meet it:
# - links on OUT_FOLDER's path: another user's link in a sticky folder that
#   everyone may write (in OUT_FOLDER's path or further up) and a link in
#   /proc are refused before anything runs, naming the link and its folder;
#   links that the protected-links rule follows are followed;
# - another user who may write OUT_FOLDER (a team's folder, or root's run
#   into a user's folder) swaps the run's new folder for a link to the
#   runner's private folder, for an older kept run folder or for a folder
#   that others may write, or swaps OUT_FOLDER itself while a program runs:
#   neither the runner's private files nor the kept ones change;
# - a team's folder still takes the runs of its members in turn.
# The swaps are made by the other user as soon as the script has made its
# run folder (a mktemp before it on PATH) or while QM_TraceSig runs, each
# waiting for the other; the tests wait for files, not for time.
# Needs root (to switch users); skipped otherwise.
#
#   chain_shared_test.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
chain=$src/examples/chain.sh
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null ||
   ! setpriv --reuid=1000 --regid=1000 --clear-groups test -x "$bin/QM_NetImport" -a -r "$chain"; then
  echo "chain_shared_test: skipped (needs root, setpriv, and programs that user 1000 may run)"
  exit 0
fi
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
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
# chain UID ARGS...: runs the chain as user UID, with umask 002 (a team's);
# sets code.
chain() {
  as_user "$1"
  shift
  code=0
  (umask 002 && BIN_DIR=${programs:-$bin} PATH=${hooks:+$hooks:}$PATH "${as[@]}" bash "$chain" "$@") \
    </dev/null >"$work/stdout" 2>"$work/stderr" || code=$?
}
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
  echo "old project" >"$1/project.qmp"
  echo "old log" >"$1/run.log"
  echo "old page" >"$1/pages/index.html"
  chown -R "$2:2000" "$1/project.qmp" "$1/run.log" "$1/pages"
}
# has_results FOLDER: the run succeeded and its results are in FOLDER.
has_results() {
  [ "$code" = 0 ] || fail "exit $code: $(tail -n 3 "$work/stderr")"
  awk -f "$src/examples/verdicts.awk" "$1/project.qmp" 2>/dev/null | cmp -s - verdicts.txt ||
    fail "the verdicts of the project in $1 are not those of verdicts.txt"
  [ -e "$1/pages/EachDevice_DEMO.VIN.html" ] || fail "no pages in $1"
}

# Links on OUT_FOLDER's path, as root: a sticky folder that everyone may
# write (root's, as /tmp is), another such folder of user 1001, a folder that
# everyone may write but that is not sticky, and root's private folder.
mkdir -m 1777 "$work/tmp" "$work/tmp1001"
mkdir -m 0777 "$work/open"
chown 1001 "$work/tmp1001"
mkdir -m 0700 "$work/private"
old_results "$work/private" 0
# link NAME TARGET OWNER: a link NAME to TARGET of user OWNER.
link() { ln -s "$2" "$1" && chown -h "$3" "$1"; }
link "$work/tmp/boardout" "$work/private" 1000
link "$work/tmp/up" "$work/private" 1000
link "$work/tmp1001/boardout" "$work/by-owner" 1001
link "$work/tmp/roots" "$work/by-root" 0
link "$work/open/boardout" "$work/not-sticky" 1000
mkdir "$work/by-owner" "$work/by-root" "$work/not-sticky"
private=$(snapshot "$work/private")
# The case, OUT_FOLDER, the exit code and what standard error must say or,
# for a followed link, the folder that must get the results.
while IFS='|' read -r name out expected_code said; do
  chain 0 "$out" "${demo[@]}"
  [ "$code" = "$expected_code" ] || fail "exit $code, not $expected_code: $(cat "$work/stderr")"
  if [ "$expected_code" = 2 ]; then
    grep -qF -- "$said" "$work/stderr" || fail "no \"$said\" in: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "a program ran"
  else
    has_results "$said"
  fi
  [ "$(snapshot "$work/private")" = "$private" ] || fail "root's private folder was changed"
done <<EOF
another user's link in a sticky folder|$work/tmp/boardout|2|the output folder $work/tmp/boardout goes through the link $work/tmp/boardout in the shared folder $work/tmp, which belongs to another user: not followed
another user's link further up|$work/tmp/up/out|2|the link $work/tmp/up in the shared folder $work/tmp, which belongs to another user
a link in /proc|/proc/self/cwd/out|2|goes through /proc/self, a link in /proc
the sticky folder owner's link|$work/tmp1001/boardout|0|$work/by-owner
root's own link in a sticky folder|$work/tmp/roots|0|$work/by-root
a link in a folder that is not sticky|$work/open/boardout|0|$work/not-sticky
EOF
[ ! -e out ] || fail "a link in /proc: a folder was made where the script runs"

# Swaps by another user who may write OUT_FOLDER. hook: the fake mktemp, or
# a QM_TraceSig, writes the step file (with the run folder's name; whole, by
# a rename) and waits for the done file, which the other user writes after
# the swap.
sync=$work/sync
mkdir -m 1777 "$sync"
mkdir "$work/mktemp-hook"
cat >"$work/mktemp-hook/mktemp" <<EOF
#!/usr/bin/env bash
made=\$($(command -v mktemp) "\$@") || exit
echo "\${made##*/}" >"$sync/step.new" && mv "$sync/step.new" "$sync/step"
until [ -e "$sync/done" ]; do sleep 0.01; done
echo "\$made"
EOF
chmod 755 "$work/mktemp-hook/mktemp"
# shellcheck source=fake_bin.sh
source "$src/tests/scripts/fake_bin.sh"
fake_bin "$work/program-hook" "echo - >'$sync/step.new' && mv '$sync/step.new' '$sync/step'
until [ -e '$sync/done' ]; do sleep 0.01; done
exec '$bin/QM_TraceSig' \"\$@\""
chmod -R a+rX "$work/program-hook"
# attack UID FOLDER COMMANDS: runs COMMANDS as user UID in FOLDER, with name
# set to the run folder's name, once the hook has written the step file;
# sets attacker to its process.
attack() {
  rm -f "$sync/step" "$sync/done" "$sync/ended"
  as_user "$1"
  # shellcheck disable=SC2016 # the other user's shell expands them
  "${as[@]}" bash -c 'until [ -e "$0/step" ] || [ -e "$0/ended" ]; do sleep 0.01; done
    read -r name <"$0/step" && cd "$1" && eval "$2"; code=$?; touch "$0/done"; exit $code' \
    "$sync" "$2" "$3" &
  attacker=$!
}

# The team's folder (root's, group 2000) and user 1000's folder, each with
# the results of a run before; user 1000's and root's private folders and an
# older kept run folder of user 1000's.
team=$work/team
mkdir -m 2775 "$team" "$team/out"
chgrp 2000 "$team" "$team/out"
chown 1000 "$team/out"
home=$work/home1000
mkdir -m 0755 "$home" "$home/out" "$home/work"
mkdir -m 0700 "$home/private" "$work/root-private" "$team/.chain-kept"
for folder in "$home/private" "$work/root-private" "$team/.chain-kept"; do
  echo "private project" >"$folder/project.qmp"
  echo "private log" >"$folder/run.log"
done
mkdir -m 2777 "$team/drop"
chown -R 1000 "$home" "$team/.chain-kept" "$team/drop"
for folder in "$team" "$team/out" "$home/out" "$home/work"; do
  old_results "$folder" 1000
done
# The case, the runner, the other user, the hook, OUT_FOLDER, the exit
# code, the folder whose files must not change (a link to it where the swap
# moves it), and the swap.
while IFS='|' read -r name runner other hook out expected_code kept swap; do
  hooks="" programs=""
  case $hook in
    mktemp) hooks=$work/mktemp-hook ;;
    program) programs=$work/program-hook ;;
  esac
  kept_before=$(snapshot "$kept")
  out_before=$(results "$out")
  attack "$other" "$out" "$swap"
  chain "$runner" "$out" "${demo[@]}"
  touch "$sync/ended"
  wait "$attacker" || fail "the swap failed"
  if [ "$expected_code" = 1 ]; then
    [ "$code" = 1 ] || fail "exit $code, not 1: $(cat "$work/stderr")"
    if ! grep -qF "the run's folder $out/.chain-" "$work/stderr" ||
       ! grep -qF "was swapped for another" "$work/stderr"; then
      fail "it says $(cat "$work/stderr")"
    fi
    [ ! -s "$work/stdout" ] || fail "a program ran"
    [ "$(results "$out")" = "$out_before" ] || fail "OUT_FOLDER's results were changed"
  else
    has_results "$out.moved"
  fi
  [ "$(snapshot "$kept")" = "$kept_before" ] || fail "$kept was changed"
done <<EOF
team: run folder swapped for a link to the runner's private folder|1000|1002|mktemp|$team|1|$home/private|mv "\$name" ".moved\$name" && ln -s "$home/private" "\$name"
team: run folder swapped for an older kept one|1000|1002|mktemp|$team|1|$team/.chain-kept|mv "\$name" ".moved\$name" && mv .chain-kept "\$name" && ln -s "\$name" .chain-kept
team: run folder swapped for one that others may write|1000|1002|mktemp|$team|1|$team/drop|mv "\$name" ".moved\$name" && mv drop "\$name" && ln -s "\$name" drop
root into a user's folder: run folder swapped for a link|0|1000|mktemp|$home/out|1|$work/root-private|mv "\$name" ".moved\$name" && ln -s "$work/root-private" "\$name"
team: OUT_FOLDER swapped while a program runs|1000|1002|program|$team/out|0|$home/private|run=\$(ls -A | grep '^\.chain-') && mkdir ../evil && ln -s "$home/private" "../evil/\$run" && mv "\$PWD" "\$PWD.moved" && ln -s evil "\$PWD"
root into a user's folder: OUT_FOLDER swapped while a program runs|0|1000|program|$home/work|0|$work/root-private|run=\$(ls -A | grep '^\.chain-') && mkdir ../evil && ln -s "$work/root-private" "../evil/\$run" && mv "\$PWD" "\$PWD.moved" && ln -s evil "\$PWD"
EOF

# The team's folder takes the runs of its members in turn (with the team's
# umask), each replacing the other's results.
hooks="" programs=""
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
