#!/usr/bin/env bash
# Runs examples/chain.sh (the program qm-chain) on a copy of the demo board.
# A good run replaces the project, the log and the pages of the run before
# and nothing else in its folder, and says one line before the replace and
# one before the removal of the old results; a table whose header names its
# columns in another order, case or separator gives the same project.
# "--help" prints the usage on standard output. A wrong input name, the
# netlist and the table swapped, a table whose header lacks a column or
# names one twice or has a line split otherwise, a netlist that gives no
# net or is Latin-1, a tagged file that sets nothing on the board or is
# UTF-16, programs that are not built, a program that fails (or runs out
# of memory), an OUT_FOLDER that cannot take the results (or is a link to
# nothing, or is on a read-only file system), old results that are not the chain's (a user's
# file in the pages, a log of the user's, a folder named project.qmp, a
# read-only project), an option after the operands, a full disk (from the
# start, for the run's folder, or once a program has filled it), a replace
# that fails half way and an interrupt leave the results of the run before
# as they were, with a message that says why. A project's mode and ACL stay
# what they were. Operands are used as given, two runs into one folder wait
# for each other, a process that a program leaves behind holds no lock, a
# user who may write OUT_FOLDER but not its parent gets the results there,
# and old results that cannot all be removed leave the new ones in place,
# the reasons going into the log. An interrupt removes the folders made for
# OUT_FOLDER and, while the page assets are drawn, shows no Python
# traceback. The README's example of the public boards says to set
# BOARDS_DIR. (Signals to the whole process group are those of
# chain_interrupt_test.sh; other users' links and swaps those of
# chain_shared_test.sh; the progress line on a terminal, a failing lock and
# a swapped run folder are tested in tests/chain.)
#
#   chain_test.sh BIN_DIR SOURCE_DIR
#
# The cases of another user (65534) run only as root, the full disk and the
# read-only file system only where a tmpfs can be mounted, the ACL only
# where setfacl can set one.
set -uo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
chain=$src/examples/chain.sh
work=$(cd "$(mktemp -d)" && pwd -P)
disk=$work/disk
trap 'if mountpoint -q "$disk"; then umount "$disk"; fi; rm -rf "$work"' EXIT
cp -R "$src/examples/demo-board" "$work/board"
cd "$work/board" || exit 1
out=$work/out
demo=(board.net bom.csv DEMO pins.qmx)

status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# chain BIN_DIR ARGS...: runs the chain (through the command in the array
# as, when set); sets code.
as=()
chain() {
  local programs=$1
  shift
  code=0
  BIN_DIR=$programs "${as[@]}" bash "$chain" "$@" </dev/null >"$work/stdout" 2>"$work/stderr" || code=$?
}
# snapshot [FOLDER]: every folder and file of FOLDER (default OUT_FOLDER),
# hidden ones too, with the checksum of each file.
snapshot() { (cd "${1:-$out}" && find . -type d | sort && find . -type f -exec sha256sum {} + | sort -k2); }
# no_run_folder_left NAME [FOLDER]: no run folder inside FOLDER (default
# OUT_FOLDER).
no_run_folder_left() {
  if [ -n "$(find "${2:-$out}" -maxdepth 1 -name '.chain-*')" ]; then
    fail "$1: a run folder is left"
  fi
}
# remove_kept_folder NAME FOLDER: the run's folder that the message names as
# kept must be inside FOLDER; it is removed.
remove_kept_folder() {
  local kept
  kept=$(sed -n 's/.* are in \(.*\)\/$/\1/p' "$work/stderr")
  case $kept in
    "$2"/.chain-??????) rm -rf "$kept" ;;
    *) fail "$1: the message names no run folder kept in $2: $(cat "$work/stderr")" ;;
  esac
}
# has_results NAME FOLDER: the run succeeded and its results are in FOLDER.
has_results() {
  [ "$code" = 0 ] || fail "$1: exit $code: $(tail -n 3 "$work/stderr")"
  awk -f "$src/examples/verdicts.awk" "$2/project.qmp" 2>/dev/null | cmp -s - verdicts.txt ||
    fail "$1: the verdicts of the project in $2 are not those of verdicts.txt"
  [ -e "$2/pages/EachDevice_DEMO.VIN.html" ] || fail "$1: no pages in $2"
}
# shellcheck source=fake_bin.sh
source "$src/tests/scripts/fake_bin.sh"
quick_bin "$work/quick" QM_NetImport QM_BomToUnits
# shellcheck source=program_state.sh
source "$src/tests/scripts/program_state.sh"

# A good run, into a folder that holds a file of the user's own.
mkdir "$out"
echo "my notes" >"$out/notes.txt"
chain "$bin" --cons extra-cons.qmx "$out" "${demo[@]}"
has_results "good run" "$out"
expected="QM_NetImport QM_BomToUnits QM_ExtToUnits QM_ExtToUnits QM_ExtToCons QM_TraceGnd"
expected+=" QM_TraceVcc QM_TraceSig QM_PathReduce QM_PowerEval QM_NetPages"
[ "$(awk '{ print $1 }' "$work/stdout" | xargs)" = "$expected" ] ||
  fail "good run: the lines per program are $(cat "$work/stdout")"
grep -q '^== QM_NetPages' "$out/run.log" || fail "good run: run.log lacks QM_NetPages"
for page in style1.css IMAGES; do
  [ -e "$out/pages/$page" ] || fail "good run: pages/$page is missing"
done
[ "$(cat "$out/notes.txt")" = "my notes" ] || fail "good run: the user's file was changed"
no_run_folder_left "good run"
# files FOLDER: the number of files under FOLDER.
files() { find "$1" ! -type d | wc -l; }
pages=$(files "$out/pages")
replacing="chain.sh: putting the new results into $out: project.qmp, run.log and pages/ with $pages files"
[ "$(cat "$work/stderr")" = "$replacing" ] || fail "good run: it says $(cat "$work/stderr")"

# A second good run gives the same project, replaces the pages whole and
# says so before the replace and before it removes the old results.
cp "$out/project.qmp" "$work/first.qmp"
touch "$out/pages/EachDevice_STALE.html"
chain "$bin" --cons extra-cons.qmx "$out" "${demo[@]}"
[ $code = 0 ] || fail "second run: exit $code"
cmp -s "$work/first.qmp" "$out/project.qmp" || fail "second run: another project"
[ ! -e "$out/pages/EachDevice_STALE.html" ] || fail "second run: a page of the run before is left"
[ -e "$out/pages/EachDevice_DEMO.VIN.html" ] || fail "second run: no pages"
[ -e "$out/notes.txt" ] || fail "second run: the user's file is gone"
no_run_folder_left "second run"
[ "$(cat "$work/stderr")" = "$replacing"$'\n'"chain.sh: removing the old results ($((pages + 3)) files)" ] ||
  fail "second run: it says $(cat "$work/stderr")"

# The table's columns are found by the names in its header, whatever their
# order and case, its separator (";" in a line without ","), quotes, blanks
# around the names, a column more, a byte-order mark and CRLF line ends: the
# project is that of the demo's table.
chain "$work/quick" "$work/tables" "${demo[@]}"
cp "$work/tables/project.qmp" "$work/demo-table.qmp"
grep -q ',CAT:MAKER,VAL:CUI Devices,' "$work/demo-table.qmp" || fail "the demo's table: no maker in the project"
python3 - bom.csv "$work" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
def table(name, order, header, mark=b"", **format):
    with open(f"{sys.argv[2]}/{name}", "wb") as f:
        f.write(mark)
    with open(f"{sys.argv[2]}/{name}", "a", newline="") as f:
        writer = csv.writer(f, **format)
        writer.writerow([header[i] for i in order])
        writer.writerows([row[i] for i in order] for row in rows[1:])
header = rows[0] + ["Qty"]
for row in rows[1:]:
    row.append("1")
table("value-first.csv", [1, 5, 0, 2, 3, 4], [f" {h.upper()}\t" for h in header[:5]] + ["Qty"],
      mark=b"\xef\xbb\xbf", lineterminator="\r\n")
table("semicolons-reversed.csv", [4, 3, 2, 1, 0], [h.lower() for h in header], delimiter=";",
      quoting=csv.QUOTE_ALL, lineterminator="\n")
PY
for table in value-first semicolons-reversed; do
  chain "$work/quick" "$work/tables" board.net "$work/$table.csv" DEMO pins.qmx
  [ $code = 0 ] || fail "table $table: exit $code: $(cat "$work/stderr")"
  cmp -s "$work/demo-table.qmp" "$work/tables/project.qmp" || fail "table $table: another project"
done

# --help prints the usage on standard output, and nothing runs.
chain "$bin" --help
[ $code = 0 ] || fail "--help: exit $code"
grep -q "^usage: chain.sh \[--cons CONNECTION_FILE\]" "$work/stdout" || fail "--help: it prints $(cat "$work/stdout")"
[ ! -s "$work/stderr" ] || fail "--help: it says $(cat "$work/stderr")"

# Runs that must leave OUT_FOLDER as it was: the programs' folder, the exit
# code, what standard error must say (fields split by ';'), the arguments.
# Exit 2 means that nothing ran; a failed run keeps its folder inside
# OUT_FOLDER, where the message says.
mkdir "$work/empty"
fixtures=$src/tests/chain/fixtures
printf 'Ref,Value,Model,Maker\nR1,10k,RC0603,Yageo\n' >no-imp.csv
printf 'Ref,Value,Model,Maker,Imp,REF\nR1,10k,RC0603,Yageo,1,R2\n' >ref-twice.csv
# shellcheck disable=SC2016 # the netlist's markers
printf '$PACKAGES\nRES0603 ! 10k ; R1\n$NETS\n$END\n' >no-nets.net
long=$(printf 'x%.0s' {1..300})
fake_bin "$work/failing" 'echo "QM_TraceSig: the disk is full" >&2; exit 3'
fake_bin "$work/out-of-memory" 'echo "QM_TraceSig: out of memory: after finding 9 paths, the program reached its memory budget of 1.0 GiB (1073741824 bytes); set QM_MEMORY_LIMIT (bytes, or with K, M or G) to change it" >&2; exit 3'
echo "my file" >"$work/afile"
ln -s "$work/nowhere" "$work/dangling"
before=$(snapshot)
while IFS='|' read -r name programs expected_code messages args; do
  read -ra args <<<"$args"
  chain "$programs" "${args[@]}"
  [ "$code" = "$expected_code" ] || fail "$name: exit $code, not $expected_code"
  IFS=';' read -ra messages <<<"$messages"
  for message in "${messages[@]}"; do
    grep -qF -- "$message" "$work/stderr" || fail "$name: no \"$message\" in: $(cat "$work/stderr")"
  done
  if [ "$code" = 2 ] && [ -s "$work/stdout" ]; then fail "$name: a program ran"; fi
  if [ "$name" = "failing program" ]; then
    # The failed run's log stays where the message says, with the program's line.
    log=$(sed -n 's/^QM_TraceSig failed with exit code 3; the end of \(.*\):$/\1/p' "$work/stderr")
    case $log in
      "$out"/.chain-*/run.log) grep -q "the disk is full" "$log" || fail "$name: $log lacks the program's line" ;;
      *) fail "$name: the message names no log in OUT_FOLDER: $log" ;;
    esac
  fi
  if [ "$code" = 1 ]; then remove_kept_folder "$name" "$out"; fi
  [ "$(snapshot)" = "$before" ] || fail "$name: OUT_FOLDER was changed"
  no_run_folder_left "$name"
done <<EOF
typo in the netlist's name|$bin|2|board.nte does not exist (looked in $PWD)|$out board.nte bom.csv DEMO pins.qmx
netlist and table swapped|$bin|2|the netlist bom.csv holds no "\$NETS";the bill of materials board.net lacks Ref, Value, Model, Maker and Imp in its first line|$out bom.csv board.net DEMO pins.qmx
table without the column Imp|$bin|2|the bill of materials no-imp.csv lacks Imp in its first line;names its columns Ref, Value, Model, Maker and Imp;"Ref,Value,Model,Maker,Imp"|$out board.net no-imp.csv DEMO pins.qmx
table naming a column twice|$bin|2|the bill of materials ref-twice.csv names Ref twice in its first line|$out board.net ref-twice.csv DEMO pins.qmx
netlist that gives no net|$bin|1|the netlist no-nets.net gave no net;$out was left as it was|$out no-nets.net bom.csv DEMO pins.qmx
tagged file that sets nothing|$bin|1|chain.sh: the tagged file pins.qmx set nothing on the board;the key prefix "demo";$out was left as it was|$out board.net bom.csv demo pins.qmx
tagged file in UTF-16|$bin|2|chain.sh: the tagged file $fixtures/pins-utf16le.qmx is UTF-16;  iconv -f UTF-16 -t UTF-8 $fixtures/pins-utf16le.qmx >|$out board.net bom.csv DEMO $fixtures/pins-utf16le.qmx
netlist in Latin-1|$bin|2|chain.sh: the netlist $fixtures/board-latin1.net is not UTF-8: its line 28 holds bytes that are not UTF-8;  line 28: V\\xB5IN ; D1.2 L1.1;  iconv -f LATIN1 -t UTF-8 $fixtures/board-latin1.net > $fixtures/board-latin1-utf8.net|$out $fixtures/board-latin1.net bom.csv DEMO pins.qmx
table with a line split otherwise|$bin|2|has a line that QM_BomToUnits splits otherwise than its header: line 3;  line 3: J2;SWD header|$out board.net $fixtures/bom-semicolon-comma.csv DEMO pins.qmx
OUT_FOLDER's name too long|$bin|2|the output folder $work/$long/out cannot be made: File name too long|$work/$long/out ${demo[*]}
programs not built|$work/empty|2|programs are not built;cmake -S $src -B $src/build -DQM_BUILD_TESTS=OFF;cmake --build $src/build|$out ${demo[*]}
failing program|$work/failing|1|QM_TraceSig failed with exit code 3;QM_TraceSig: the disk is full;$out was left as it was|$out ${demo[*]}
program out of memory|$work/out-of-memory|1|QM_TraceSig failed with exit code 3;QM_TraceSig: out of memory: after finding 9 paths;chain.sh: QM_TraceSig ran out of memory; QM_MEMORY_LIMIT sets how much it may use, and the README (Exit codes) says what makes a search outgrow it;$out was left as it was|$out ${demo[*]}
OUT_FOLDER is a file|$bin|2|the output folder $work/afile exists and is not a folder|$work/afile ${demo[*]}
OUT_FOLDER cannot be made|$bin|2|the output folder $work/afile/out cannot be made|$work/afile/out ${demo[*]}
OUT_FOLDER a link to nothing|$bin|2|the output folder $work/dangling is a link to nothing|$work/dangling ${demo[*]}
option after the operands|$bin|2|--cons comes after OUT_FOLDER: options come first;usage: chain.sh|$out ${demo[*]} --cons extra-cons.qmx
EOF
[ "$(cat "$work/afile")" = "my file" ] || fail "OUT_FOLDER is a file: the file was changed"

# The chain is there, a program is not: the chain says how to build them.
mkdir "$work/chain-only"
ln -s "$bin/qm-chain" "$work/chain-only/"
chain "$work/chain-only" "$out" "${demo[@]}"
[ $code = 2 ] || fail "a program missing: exit $code, not 2"
[ "$(cat "$work/stderr")" = "chain.sh: the programs are not built: no QM_NetImport in $work/chain-only
  build them with: cmake -S $src -B $src/build -DQM_BUILD_TESTS=OFF && cmake --build $src/build -j4
  or set BIN_DIR to the folder that holds them" ] || fail "a program missing: it says $(cat "$work/stderr")"
[ ! -e "$work/nowhere" ] || fail "OUT_FOLDER a link to nothing: its target was made"

# The programs do not get the lock's descriptor: a process that one of them
# leaves behind does not keep OUT_FOLDER locked once the run has ended.
fake_bin "$work/lingering" "sleep 300 </dev/null >/dev/null 2>&1 & echo \$! >'$work/lingering.pid'
exec '$bin/QM_TraceSig' \"\$@\""
chain "$work/lingering" "$out" "${demo[@]}"
has_results "a process left behind" "$out"
flock -n "$out" true || fail "a process left behind: it holds the lock on OUT_FOLDER"
kill "$(cat "$work/lingering.pid")"

# The README's example of the public boards, run without BOARDS_DIR, says to
# set it before anything runs.
example=$(awk '/^```sh$/ { block = ""; inside = 1; next }
  /^```$/ { if (inside && block ~ /BOARDS_DIR/) { printf "%s", block; exit } inside = 0; next }
  inside { block = block $0 "\n" }' "$src/README.md")
mkdir "$work/readme-home"
code=0
(cd "$src" && env -u BOARDS_DIR HOME="$work/readme-home" BIN_DIR="$bin" bash -c "$example") \
  </dev/null >"$work/stdout" 2>"$work/stderr" || code=$?
if [ -z "$example" ] || [ $code = 0 ] || ! grep -q "BOARDS_DIR" "$work/stderr" ||
   [ -n "$(ls -A "$work/readme-home")" ]; then
  fail "README's public board without BOARDS_DIR: exit $code, it says: $(cat "$work/stderr")"
fi

# Old results that are not the chain's to replace are refused before
# anything runs, naming them, and stay as they are: a file of the user's in
# the pages, a log that no chain wrote, a folder named project.qmp with a
# draft in it, a project.qmp that holds no project, and pages that are a
# link.
mine=$work/not-results
# refused NAME SETUP MESSAGE: a run into a copy of OUT_FOLDER changed by the
# commands SETUP (run in the copy) is refused with exit 2 and MESSAGE, and
# leaves the copy as it was.
refused() {
  rm -rf "$mine" && cp -R "$out" "$mine" && (cd "$mine" && eval "$2")
  local before
  before=$(snapshot "$mine")
  chain "$bin" "$mine" "${demo[@]}"
  [ "$code" = 2 ] || fail "$1: exit $code, not 2: $(cat "$work/stderr")"
  grep -qF -- "$3" "$work/stderr" || fail "$1: no \"$3\" in: $(cat "$work/stderr")"
  grep -qF "; choose another OUT_FOLDER or move it away" "$work/stderr" ||
    fail "$1: it says $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "$1: a program ran"
  [ "$(snapshot "$mine")" = "$before" ] || fail "$1: OUT_FOLDER was changed"
}
while IFS='|' read -r name setup message; do
  refused "$name" "$setup" "$message"
done <<EOF
a note of the user's in the pages and a log of the user's|echo "my notes" >pages/notes.txt && echo "my log" >run.log|chain.sh: $mine/pages cannot be replaced: it holds notes.txt, which the chain does not write
a log of the user's|echo "my log" >run.log|chain.sh: $mine/run.log cannot be replaced: it is not a chain's log
a folder named project.qmp with a draft|rm project.qmp && mkdir project.qmp && echo draft >project.qmp/draft.txt|chain.sh: $mine/project.qmp cannot be replaced: it is a folder
a project.qmp that holds no project|echo "my notes" >project.qmp|chain.sh: $mine/project.qmp cannot be replaced: it holds no project
a folder of the user's in the pages|mkdir pages/drafts|chain.sh: $mine/pages cannot be replaced: it holds drafts, which the chain does not write
pages that are a link|mv pages ../moved-pages && ln -s ../moved-pages pages|chain.sh: $mine/pages cannot be replaced: it is a symbolic link
EOF
rm -rf "$work/moved-pages"

# The new project keeps what the old one had, as the programs' save keeps
# it: a read-only mode (which only root may replace; another user's run is
# refused below), and a mode with an ACL that names a user.
rm -rf "$mine" && cp -R "$out" "$mine"
if [ "$(id -u)" = 0 ]; then
  chmod 0444 "$mine/project.qmp"
  chain "$bin" "$mine" "${demo[@]}"
  has_results "a read-only project" "$mine"
  [ "$(stat -c %a "$mine/project.qmp")" = 444 ] ||
    fail "a read-only project: it became $(stat -c %a "$mine/project.qmp")"
fi
if chmod 0640 "$mine/project.qmp" && setfacl -m u:1002:r "$mine/project.qmp" 2>/dev/null; then
  acl=$(getfacl -cp "$mine/project.qmp")
  chain "$bin" "$mine" "${demo[@]}"
  has_results "a project with a named user's ACL" "$mine"
  [ "$(getfacl -cp "$mine/project.qmp")" = "$acl" ] ||
    fail "a project with a named user's ACL: it became $(getfacl -cp "$mine/project.qmp")"
else
  echo "chain_test: no ACL can be set here; a project with a named user's ACL is not tried"
fi

# A full disk when the run writes its first file: a failed step.
mkdir "$disk"
if mount -t tmpfs -o size=512k tmpfs "$disk" 2>/dev/null; then
  mkdir -p "$disk/out/pages"
  echo "[PP_]old project" >"$disk/out/project.qmp"
  echo "old page" >"$disk/out/pages/EachDevice_OLD.html"
  head -c 1M /dev/zero >"$disk/filler" 2>/dev/null
  before=$(snapshot "$disk/out")
  chain "$bin" "$disk/out" "${demo[@]}"
  [ $code = 1 ] || fail "full disk: exit $code, not 1"
  for message in "the new project $disk/out/.chain-" "cannot be written" "$disk/out was left as it was"; do
    grep -qF -- "$message" "$work/stderr" || fail "full disk: no \"$message\" in: $(cat "$work/stderr")"
  done
  remove_kept_folder "full disk" "$disk/out"
  [ "$(snapshot "$disk/out")" = "$before" ] || fail "full disk: OUT_FOLDER was changed"
  umount "$disk"

  # A program that fills the disk to its last byte, the log too: the next
  # line of the log cannot be written, and it says that the disk is full.
  mount -t tmpfs -o size=2m tmpfs "$disk"
  mkdir -p "$disk/out/pages"
  echo "[PP_]old project" >"$disk/out/project.qmp"
  before=$(snapshot "$disk/out")
  fake_bin "$work/filling" "'$bin/QM_TraceSig' \"\$@\" || exit
head -c 4m /dev/zero >'$disk/filler' 2>/dev/null
yes '' | head -c 8k >&2 2>/dev/null
exit 0"
  chain "$work/filling" "$disk/out" "${demo[@]}"
  [ $code = 1 ] || fail "disk filled by a program: exit $code, not 1"
  for message in "chain.sh: the log $disk/out/.chain-" "/run.log cannot be written: the disk is full" \
                 "$disk/out was left as it was"; do
    grep -qF -- "$message" "$work/stderr" ||
      fail "disk filled by a program: no \"$message\" in: $(cat "$work/stderr")"
  done
  ! grep -q "write error" "$work/stderr" || fail "disk filled by a program: it says $(cat "$work/stderr")"
  if ! grep -q '^  QM_TraceSig' "$work/stdout" || grep -q '^  QM_PathReduce' "$work/stdout"; then
    fail "disk filled by a program: the programs that ran: $(cat "$work/stdout")"
  fi
  rm "$disk/filler"
  remove_kept_folder "disk filled by a program" "$disk/out"
  [ "$(snapshot "$disk/out")" = "$before" ] || fail "disk filled by a program: OUT_FOLDER was changed"
  umount "$disk"

  # No room for the run's folder (no inode left after the two folders made
  # for a new OUT_FOLDER): the folders made for it are removed again, and it
  # says so.
  mount -t tmpfs -o nr_inodes=3 tmpfs "$disk"
  chain "$bin" "$disk/newer/out" "${demo[@]}"
  [ $code = 1 ] || fail "no run folder in a new folder: exit $code, not 1"
  [ ! -e "$disk/newer" ] || fail "no run folder in a new folder: $(find "$disk/newer") is left"
  grep -qxF "chain.sh: no folder for the run can be made in $disk/newer/out: the disk is full (No space left on device); $disk/newer/out was not made (the folders made for it were removed)" \
    "$work/stderr" || fail "no run folder in a new folder: it says $(cat "$work/stderr")"
  umount "$disk"

  # OUT_FOLDER on a read-only file system, missing or with the results of
  # a run before: the message says so.
  mount -t tmpfs tmpfs "$disk"
  cp -R "$out" "$disk/out"
  mount -o remount,ro "$disk"
  before=$(snapshot "$disk/out")
  chain "$bin" "$disk/sub/out" "${demo[@]}"
  [ $code = 2 ] || fail "read-only file system: exit $code, not 2"
  grep -qF "the output folder $disk/sub/out cannot be made: $disk is on a read-only file system" "$work/stderr" ||
    fail "read-only file system: it says $(cat "$work/stderr")"
  chain "$bin" "$disk/out" "${demo[@]}"
  [ $code = 2 ] || fail "existing OUT_FOLDER on a read-only file system: exit $code, not 2"
  [ "$(cat "$work/stderr")" = "chain.sh: the output folder $disk/out is on a read-only file system" ] ||
    fail "existing OUT_FOLDER on a read-only file system: it says $(cat "$work/stderr")"
  [ "$(snapshot "$disk/out")" = "$before" ] || fail "existing OUT_FOLDER on a read-only file system: it was changed"
  umount "$disk"
else
  echo "chain_test: no tmpfs can be mounted; the full disk is not tried"
fi

# Operands are used as given, from the folder the script runs in: an
# OUT_FOLDER whose name ends in a newline is not the folder without it, names
# that begin with "-" are files, and an exported CDPATH changes nothing.
mkdir -p "$work/victim/pages" "$work/elsewhere/cd-out"
echo "mine" >"$work/victim/pages/mine.html"
echo "the victim's" >"$work/victim/project.qmp"
echo "not for the chain" >"$work/elsewhere/cd-out/keep.txt"
victim=$(snapshot "$work/victim")
elsewhere=$(snapshot "$work/elsewhere")
chain "$bin" --cons extra-cons.qmx $'../victim\n' "${demo[@]}"
has_results "OUT_FOLDER ending in a newline" "$work/victim"$'\n'
[ "$(snapshot "$work/victim")" = "$victim" ] || fail "OUT_FOLDER ending in a newline: ../victim was changed"
cp board.net ./-n.net
chain "$bin" --cons extra-cons.qmx -x -n.net bom.csv DEMO pins.qmx
has_results "operands that begin with -" "$PWD/-x"
CDPATH=$work/elsewhere chain "$bin" --cons extra-cons.qmx cd-out "${demo[@]}"
has_results "CDPATH exported" "$PWD/cd-out"
[ "$(snapshot "$work/elsewhere")" = "$elsewhere" ] || fail "CDPATH exported: the folder on CDPATH was changed"

# Another user (65534): OUT_FOLDER whose parent (root's) the user may not
# write, one of root's in the user's own folder, a read-only project, which
# the programs would not replace either, and a replace that fails half way
# (a pages folder left root's by an earlier run as root: moving it needs the
# right to write it), which must put back what it had replaced and say
# what failed in the chain's own words.
if [ "$(id -u)" = 0 ] &&
   setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$bin/QM_NetImport" -a -r "$chain"; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work"
  mkdir -p "$work/shut/out" "$work/home/theirs"
  mine=$work/home/mine
  cp -R "$out" "$mine"
  chown 65534:65534 "$work/shut/out" "$work/home"
  chown -R 65534:65534 "$mine"
  chown root:root "$mine/pages"
  chmod 555 "$work/shut"

  chain "$bin" --cons extra-cons.qmx "$work/shut/out" "${demo[@]}"
  has_results "parent not writable" "$work/shut/out"
  no_run_folder_left "parent not writable" "$work/shut/out"

  chain "$bin" "$work/shut/new/out" "${demo[@]}"
  [ $code = 2 ] || fail "parent of a new OUT_FOLDER not writable: exit $code, not 2"
  grep -qF "the output folder $work/shut/new/out cannot be made: $work/shut cannot be written by this user" \
    "$work/stderr" || fail "parent of a new OUT_FOLDER not writable: it says $(cat "$work/stderr")"

  chain "$bin" "$work/home/theirs" "${demo[@]}"
  [ $code = 2 ] || fail "OUT_FOLDER not writable: exit $code, not 2"
  grep -qF "the output folder $work/home/theirs cannot be written" "$work/stderr" ||
    fail "OUT_FOLDER not writable: it says $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "OUT_FOLDER not writable: a program ran"

  before=$(snapshot "$mine")
  chain "$bin" "$mine" "${demo[@]}"
  [ $code = 1 ] || fail "failed replace: exit $code, not 1"
  for message in "chain.sh: the new results could not replace the old ones in $mine: the new pages could not take the place of $mine/pages: Permission denied" \
                 "$mine was left as it was"; do
    grep -qF -- "$message" "$work/stderr" || fail "failed replace: no \"$message\" in: $(cat "$work/stderr")"
  done
  ! grep -q "mv: " "$work/stderr" || fail "failed replace: it says $(cat "$work/stderr")"
  remove_kept_folder "failed replace" "$mine"
  [ "$(snapshot "$mine")" = "$before" ] || fail "failed replace: OUT_FOLDER was changed"

  readonly=$work/home/readonly
  cp -R "$out" "$readonly"
  chown -R 65534:65534 "$readonly"
  chmod 0444 "$readonly/project.qmp"
  before=$(snapshot "$readonly")
  chain "$bin" "$readonly" "${demo[@]}"
  [ $code = 2 ] || fail "read-only project: exit $code, not 2"
  grep -qF "chain.sh: $readonly/project.qmp cannot be replaced: Permission denied; choose another OUT_FOLDER or move it away" \
    "$work/stderr" || fail "read-only project: it says $(cat "$work/stderr")"
  [ "$(snapshot "$readonly")" = "$before" ] || fail "read-only project: OUT_FOLDER was changed"
  [ "$(stat -c %a "$readonly/project.qmp")" = 444 ] || fail "read-only project: its mode was changed"

  # Old results that cannot all be removed (a read-only folder in the old
  # pages): the new ones are in place, and it says where the rest is, in
  # one message; why each could not be removed is at the end of the new
  # log.
  stuck=$work/home/stuck
  cp -R "$out" "$stuck"
  echo "old icon" >"$stuck/pages/IMAGES/old.bmp"
  chown -R 65534:65534 "$stuck"
  chmod 555 "$stuck/pages/IMAGES"
  chain "$bin" "$stuck" "${demo[@]}"
  has_results "old results not all removed" "$stuck"
  [ ! -e "$stuck/pages/IMAGES/old.bmp" ] || fail "old results not all removed: old pages are among the new"
  kept=$(find "$stuck" -maxdepth 1 -name '.chain-*')
  grep -qxF "chain.sh: the new results are in $stuck; the old ones could not all be removed: the rest of them is in $kept/ (the reasons are at the end of $stuck/run.log)" \
    "$work/stderr" || fail "old results not all removed: it says $(cat "$work/stderr")"
  if [ -z "$kept" ] || [ ! -e "$kept/pages/IMAGES/old.bmp" ]; then
    fail "old results not all removed: the rest is not in the folder named"
  fi
  if ! grep -qxF "== the old results could not all be removed; the rest of them is in $kept/:" "$stuck/run.log" ||
     ! tail -n 1 "$stuck/run.log" | grep -q "^$kept/pages/IMAGES/.*\.bmp cannot be removed: Permission denied$"; then
    fail "old results not all removed: the log ends with $(tail -n 2 "$stuck/run.log")"
  fi
  chmod -R u+w "$stuck"
  as=()
else
  echo "chain_test: not root, or user 65534 cannot run the programs; the other user's cases are not tried"
fi

# Two runs into one folder at once, with different key prefixes (and the
# tagged file's keys of each), so that their results differ. The second
# comes while the first holds the lock (whose QM_TraceSig goes on once the
# second has said that it waits, or has ended), waits for it and says so
# once.
fake_bin "$work/holding" "touch '$work/holding.started'; until [ -e '$work/go' ]; do sleep 0.01; done
exec '$bin/QM_TraceSig' \"\$@\""
both=$work/both
sed 's/DEMO\./OTHER./g' pins.qmx >"$work/OTHER.qmx"
cp pins.qmx "$work/DEMO.qmx"
declare -A pids
# start_run PREFIX BIN_DIR: starts a run into both; sets pid.
start_run() {
  BIN_DIR=$2 bash "$chain" "$both" board.net bom.csv "$1" "$work/$1.qmx" \
    </dev/null >/dev/null 2>"$work/$1.stderr" &
  pid=$!
  pids[$1]=$pid
}
start_run DEMO "$work/holding"
await "$work/holding.started"
start_run OTHER "$bin"
until grep -qF "waiting for the other run" "$work/OTHER.stderr" || ended; do sleep 0.01; done
touch "$work/go"
for prefix in DEMO OTHER; do
  code=0
  wait "${pids[$prefix]}" || code=$?
  [ $code = 0 ] || fail "two runs at once: the run with $prefix: exit $code: $(cat "$work/$prefix.stderr")"
done
waits=$(cat "$work/DEMO.stderr" "$work/OTHER.stderr" |
  grep -cxF "chain.sh: waiting for the other run into $both to end")
[ "$waits" = 1 ] || fail "two runs at once: \"waiting\" said $waits times, not once"
last=$(sed -n '1s/^== QM_NetImport board.net \([A-Z]*\)$/\1/p' "$both/run.log")
case $last in
  DEMO) other=OTHER ;;
  OTHER) other=DEMO ;;
  *) fail "two runs at once: run.log begins with $(head -n 1 "$both/run.log")" ;;
esac
if [ -n "$last" ] && { grep -q "$other\." "$both/project.qmp" || ! grep -q "$last\." "$both/project.qmp" ||
   [ ! -e "$both/pages/EachDevice_$last.VIN.html" ] || [ -e "$both/pages/EachDevice_$other.VIN.html" ]; }; then
  fail "two runs at once: the log, the project and the pages are not of one run"
fi
no_run_folder_left "two runs at once" "$both"

# An interrupt while a program runs: the script ends by the signal once the
# program has ended (which waits for the signal), the old results stay and
# the run's folder is removed.
fake_bin "$work/waiting" "touch '$work/started'; until [ -e '$work/sent' ]; do sleep 0.01; done"
# interrupted OUT_FOLDER: a run into OUT_FOLDER that gets SIGTERM while its
# first program runs; sets code.
interrupted() {
  rm -f "$work/started" "$work/sent"
  BIN_DIR=$work/waiting bash "$chain" "$1" "${demo[@]}" >/dev/null 2>"$work/stderr" &
  pid=$!
  await "$work/started"
  kill -TERM "$pid"
  touch "$work/sent"
  code=0
  wait "$pid" || code=$?
}
before=$(snapshot)
interrupted "$out"
[ $code = 143 ] || fail "interrupt: exit $code, not 143"
[ "$(snapshot)" = "$before" ] || fail "interrupt: OUT_FOLDER was changed"
no_run_folder_left "interrupt"

# The same into a new OUT_FOLDER two levels down: both folders made for it
# are removed again, and it says so.
interrupted "$work/fresh/sub"
[ $code = 143 ] || fail "interrupt into a new folder: exit $code, not 143"
[ ! -e "$work/fresh" ] || fail "interrupt into a new folder: $(find "$work/fresh") is left"
grep -qxF "chain.sh: interrupted by SIGTERM; $work/fresh/sub was not made (the folders made for it were removed)" \
  "$work/stderr" || fail "interrupt into a new folder: it says $(cat "$work/stderr")"

# What the page assets' script writes on standard error goes into the log
# after its own line, not onto the terminal (a Python traceback of a Ctrl-C
# during its start among it). (The programs after QM_BomToUnits do nothing
# here, to be quick.)
mkdir -p "$work/copy/examples"
cp -R "$src/examples/chain.sh" "$src/examples/netpages" "$work/copy/examples/"
cp "$work/copy/examples/netpages/icons.py" "$work/icons.py"
echo 'import sys; sys.stderr.write("Traceback of the page assets\n")' >>"$work/copy/examples/netpages/icons.py"
BIN_DIR=$work/quick bash "$work/copy/examples/chain.sh" "$work/assets" "${demo[@]}" \
  </dev/null >/dev/null 2>"$work/stderr"
! grep -q "Traceback" "$work/stderr" || fail "page assets: their standard error is shown: $(cat "$work/stderr")"
grep -A1 -x "== add_page_assets.py pages/" "$work/assets/run.log" | grep -qx "Traceback of the page assets" ||
  fail "page assets: their standard error is not in the log: $(tail -n 3 "$work/assets/run.log")"
cp "$work/icons.py" "$work/copy/examples/netpages/icons.py"

# Ctrl-C while the page assets are drawn (an icon that sends SIGINT to the
# process group): the chain ends by it, and says so in its own words only.
cat >>"$work/copy/examples/netpages/icons.py" <<'PY'

import os as _os
import signal as _signal

_first, _draw = next(iter(ICONS.items()))


def _interrupting(canvas):
    _os.killpg(_os.getpgrp(), _signal.SIGINT)
    _draw(canvas)


ICONS[_first] = _interrupting
PY
env --default-signal BIN_DIR="$work/quick" setsid bash "$work/copy/examples/chain.sh" "$out" "${demo[@]}" \
  </dev/null >/dev/null 2>"$work/stderr" &
pid=$!
code=0
wait "$pid" || code=$?
[ $code = 130 ] || fail "Ctrl-C in the page assets: exit $code, not 130"
[ "$(cat "$work/stderr")" = "chain.sh: interrupted by SIGINT; $out was left as it was" ] ||
  fail "Ctrl-C in the page assets: it says $(cat "$work/stderr")"
[ "$(snapshot)" = "$before" ] || fail "Ctrl-C in the page assets: OUT_FOLDER was changed"
no_run_folder_left "Ctrl-C in the page assets"

[ $status = 0 ] && echo "chain_test: all passed"
exit $status
