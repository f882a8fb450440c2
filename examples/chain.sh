#!/usr/bin/env bash
# Runs Quillmark's whole chain on one board, as a designer would, into a new
# project: QM_NetImport, QM_BomToUnits, QM_ExtToUnits (each tagged file in
# the order given, then the symbol file), QM_ExtToCons (with --cons),
# QM_TraceGnd, QM_TraceVcc, QM_TraceSig, QM_PathReduce, QM_PowerEval and
# QM_NetPages; then puts the style sheet and icons beside the pages.
#
#   chain.sh [--cons CONNECTION_FILE] [--symbols SYMBOL_FILE | --no-symbols]
#            OUT_FOLDER NETLIST BOM KEY_PREFIX TAGGED_FILE...
#
# Options come first: an option word after OUT_FOLDER is refused. Runs from
# any folder; relative paths are taken from the folder it runs in, as they
# are given (a name that begins with "-" is a file name too).
# Writes OUT_FOLDER/project.qmp, the pages into OUT_FOLDER/pages/ and the
# programs' messages into OUT_FOLDER/run.log, replacing those three; nothing
# else in OUT_FOLDER is touched (it is made when missing).
# Before anything runs, the programs, flock, the input files and OUT_FOLDER
# are checked. Each input must be a readable regular file; the netlist must
# hold the marker "$NETS" and the table's first line must name its columns
# (below). A symbolic link on the path of an input or of OUT_FOLDER is
# followed as the programs follow one, whatever the system's settings: in a
# folder that its group or others may write (sticky or not; a named user or
# group of its ACL counts), only a link of this user's, of the folder's owner
# or of root; another's is refused with its path and owner. A link in /proc
# (an open descriptor's name) is read through as an input, never followed for
# OUT_FOLDER. OUT_FOLDER must be a folder this user may write, or be missing
# and makeable; an existing one in a sticky folder that others may write must
# belong to this user or to that folder's owner. Its path is entered one name
# at a time; from then on OUT_FOLDER is the folder so entered, never named by
# its path again, so that no one can swap it.
# Then OUT_FOLDER is locked (flock on the folder itself) for the whole run: a
# run that finds it locked says "chain.sh: waiting for the other run into
# OUT_FOLDER to end" and waits for that run to end, so that two runs never
# mix their results. No program gets the lock's descriptor.
# The chain runs in a hidden folder inside OUT_FOLDER (.chain- and six
# letters and digits), on its file system. The script enters it once and
# checks that it is its own new, empty folder that only its owner may enter,
# right inside OUT_FOLDER; the programs run in it and every name is taken
# from it, so that another user who may write OUT_FOLDER cannot point the
# run elsewhere. Only when every step has succeeded do its three results
# replace the old ones, each by a rename between it and OUT_FOLDER. The
# replace is all or nothing: should a rename fail, what was replaced is put
# back. The old results go into the run's folder, which is then removed.
# Prints one line per program: the paths in the project before and after it,
# and its wall time. The programs are those of BIN_DIR (default: build/bin
# of the checkout this script is in). Before the replace, and before the old
# results are removed, it says so on standard error, with the number of
# files; on a terminal, a step that goes on for seconds shows that it does.
# The table's columns are found by the names in its first line: Ref, Value,
# Model, Maker and Imp, in any order and case (fields split as QM_BomToUnits
# splits them; a UTF-8 byte-order mark before it is skipped); QM_BomToUnits
# gets them as "1 REF VALUE MODEL MAKER IMP". After QM_NetImport the project
# must hold a net.
# The symbol file gives the units their icons in the pages' path trees; it
# is read after the tagged files, since it chooses by the types they give.
# Default: netpages/symbols.qmx beside this script; --no-symbols reads none
# (for tagged files that give their own symbols).
# Exit code:
#   0    done (also when the old results, moved aside, cannot all be
#        removed: it says in which folder the rest of them is);
#   1    a step failed (a program, whatever its own code, a netlist that
#        gave no net, the page assets, writing the log, or making the run's
#        folder and its first file, as on a full disk, or a run's folder
#        that another user swapped before it was entered):
#        its messages are shown, OUT_FOLDER is left as it was and the run's
#        folder, with the log and the partial project, is kept; or the
#        replace failed: it says so, what was replaced is put back and the
#        run's folder, with the new results, is kept;
#   2    a wrong command line, an input file that is missing, unreadable,
#        of the wrong kind or behind a link that is not followed, programs
#        or flock that are missing, or an OUT_FOLDER that is no folder,
#        another user's, cannot be written, made or locked, or goes through
#        a link that is not followed (nothing is run);
#   128+N  ended by signal N, one whose default ends a process (HUP, INT,
#        QUIT, PIPE, ALRM, TERM, USR1, USR2 and the like; not those of a
#        program's own fault, such as SEGV), sent to the script or ending one
#        of its programs. Before the replace, the run's folder is removed
#        (further signals are ignored until it is gone), and so are the
#        folders made for OUT_FOLDER while they are empty; the old results
#        stay. A signal during the replace acts once it is done (or
#        undone), so the results are never mixed. While the old results are
#        removed after it, the new ones are in place and a signal ends the
#        script, telling where the rest of the old ones is.
#        A signal to the script alone acts once the running program ends.
set -uo pipefail
# With CDPATH set, cd may go to another folder of the same name and print it.
unset CDPATH
# "COMMAND | read VAR" sets VAR in this shell. Output is taken that way and
# never by a command substitution: bash 5.2 can misparse a trap that comes
# while it expands one, and then neither cleans up nor ends by the signal.
shopt -s lastpipe

# The signals are caught before any command runs: bash takes a SIGINT that
# comes as a command ends, with no trap set, as handled by that command and
# goes on. The signals whose default ends a process, but those of a fault of
# the program itself; the real-time ones by their numbers.
signals=(HUP INT QUIT PIPE ALRM TERM USR1 USR2 STKFLT IO PWR VTALRM PROF XCPU XFSZ {34..64})
# catch_signals: each signal runs the function named in on_signal with the
# signal's name (or number); each stage of the run sets on_signal to what a
# signal must do there.
catch_signals() {
  local signal
  for signal in "${signals[@]}"; do trap '"$on_signal" '"$signal" "$signal"; done
}
ignore_signals() { trap '' "${signals[@]}"; }
# end_by_signal SIGNAL: ends the script by that signal, as its caller expects
# of an interrupted program; a signal ignored since the script started stays
# ignored, and the script ends with 128 and its number.
end_by_signal() {
  local number=$1
  trap - "$1"
  ulimit -c 0 2>/dev/null # no core file of the shell for QUIT, XCPU or XFSZ
  kill -s "$1" $$
  case $1 in [0-9]*) ;; *) kill -l "$1" | read -r number ;; esac
  exit $((128 + number))
}
# say MESSAGE...: tells on standard error; one that is closed (the other end
# of a pipe gone) does not stop the script.
say() { echo "chain.sh: $*" >&2 2>/dev/null; }
# interrupted SIGNAL: removes the run's folder, if there is one, and the
# folders made for OUT_FOLDER, and ends by the signal. Further signals are
# ignored meanwhile, by rm too, so that a second Ctrl-C cannot leave the
# folder half removed.
interrupted() {
  ignore_signals
  local what=SIG$1
  case $1 in [0-9]*) what="signal $1" ;; esac
  if [ -n "$run" ] && ! remove_run_folder; then
    say "interrupted by $what; $out was left as it was, but the run's folder" \
        "$out/$run/ could not be removed whole"
  else
    unmake
    say "interrupted by $what${out:+; $unmade}"
  fi
  end_by_signal "$1"
}
# The folders this run made on OUT_FOLDER's path, outermost first: their
# names, device and inode numbers and paths as the messages give them.
made_names=() made_ids=() made_paths=()
# unmake: removes the folders made for OUT_FOLDER, innermost first, from the
# current folder, which is one of them or the folder of the innermost; only
# empty ones that still are those made. Sets unmade to what became of them.
unmake() {
  local i
  unmade="$out was left as it was"
  [ ${#made_ids[@]} = 0 ] || unmade="$out was not made (the folders made for it were removed)"
  for ((i = ${#made_ids[@]} - 1; i >= 0; i--)); do
    if ! remove_made "$i"; then
      unmade="this run made ${made_paths[i]}, which is left (it is not empty)"
      return
    fi
  done
}
# remove_made INDEX: leaves the folder made INDEX when it is the current one
# and removes it by its name, if it still is that folder and is empty.
remove_made() {
  local id=""
  stat -c '%d:%i' . | read -r id
  if [ "$id" = "${made_ids[$1]}" ]; then cd -P .. || return 1; fi
  id=""
  stat -c '%d:%i' -- "./${made_names[$1]}" 2>/dev/null | read -r id
  [ "$id" = "${made_ids[$1]}" ] && rmdir -- "./${made_names[$1]}" 2>/dev/null
}
# note SIGNAL: keeps the first signal for later.
noted=()
# shellcheck disable=SC2317 # run by the traps, through on_signal
note() { [ ${#noted[@]} -gt 0 ] || noted=("$1"); }
run=""
out=""
on_signal=interrupted
catch_signals

# The folder the script runs in: relative names are taken from it.
if ! cd -P .; then
  echo "chain.sh: the folder it runs in cannot be found" >&2
  exit 2
fi
start=$PWD
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
here_given=$here
here="" checkout=""
(cd -- "$here_given" && printf '%s\0' "$PWD" && cd .. && printf '%s\0' "$PWD") |
  { IFS= read -r -d '' here; IFS= read -r -d '' checkout; }
if [ -z "$checkout" ]; then
  echo "chain.sh: the folder of the script, $here_given, cannot be found" >&2
  exit 2
fi
bin=${BIN_DIR:-$checkout/build/bin}
case $bin in /*) ;; *) bin=$start/$bin ;; esac

usage() {
  echo "usage: chain.sh [--cons CONNECTION_FILE] [--symbols SYMBOL_FILE | --no-symbols]" \
       "OUT_FOLDER NETLIST BOM KEY_PREFIX TAGGED_FILE... (options first)" >&2
  echo "exit codes: 0 done, 1 a step or the replace failed, 2 a wrong command line," \
       "input or OUT_FOLDER (nothing is run), 128+N ended by signal N" >&2
  exit 2
}
cons=""
symbols=$here/netpages/symbols.qmx
while [ $# -gt 0 ]; do
  case $1 in
    --cons) [ $# -ge 2 ] || usage; cons=$2; shift 2 ;;
    --symbols) [ $# -ge 2 ] || usage; symbols=$2; shift 2 ;;
    --no-symbols) symbols=""; shift ;;
    *) break ;;
  esac
done
for operand in "$@"; do
  case $operand in
    --cons | --symbols | --no-symbols)
      echo "chain.sh: $operand comes after OUT_FOLDER: options come first" >&2
      usage ;;
  esac
done
[ $# -ge 5 ] || usage
out=$1 netlist=$2 bom=$3 prefix=$4
shift 4

# as_file VARIABLE: a name in VARIABLE that begins with "-" gets "./" before
# it: the same file, which no program or command takes for an option.
as_file() {
  local -n file_name=$1
  case $file_name in -*) file_name=./$file_name ;; esac
}
for variable in out netlist bom cons symbols; do as_file $variable; done
tagged_files=()
for tagged in "$@"; do
  as_file tagged
  tagged_files+=("$tagged")
done
set -- "${tagged_files[@]}"

# Everything is checked before anything is written, and every fault is told.
ok=1
for program in QM_NetImport QM_BomToUnits QM_ExtToUnits QM_ExtToCons QM_TraceGnd \
               QM_TraceVcc QM_TraceSig QM_PathReduce QM_PowerEval QM_NetPages; do
  if [ ! -f "$bin/$program" ] || [ ! -x "$bin/$program" ]; then
    echo "chain.sh: the programs are not built: no $program in $bin" >&2
    echo "  build them with: cmake -S $checkout -B $checkout/build -DQM_BUILD_TESTS=OFF &&" \
         "cmake --build $checkout/build -j4" >&2
    echo "  or set BIN_DIR to the folder that holds them" >&2
    ok=0
    break
  fi
done
if ! command -v flock >/dev/null; then
  echo "chain.sh: flock, which locks OUT_FOLDER, is missing (Debian's util-linux has it)" >&2
  ok=0
fi
# fault WHAT NAME PROBLEM...: tells of a fault of the file or folder NAME; a
# relative NAME is taken from the folder the script runs in, so that is told.
fault() {
  case $2 in
    /*) echo "chain.sh: the $1 $2 ${*:3}" >&2 ;;
    *) echo "chain.sh: the $1 $2 ${*:3} (looked in $start)" >&2 ;;
  esac
  ok=0
}
# link_refused FOLDER_MODE FOLDER_UID LINK_UID: whether a link of LINK_UID
# is not followed in a folder of that mode (hex, as stat's %f) and owner: a
# folder that its group or others may write (a named user or group of its
# ACL shows in the group bits, through the mask) follows only the links of
# this user, of its owner and of root, so that no other user can point a
# run at files of their choice.
link_refused() {
  (((16#$1 & 8#022) != 0)) && [ "$3" != "$EUID" ] && [ "$3" != "$2" ] && [ "$3" != 0 ]
}
# user_named UID: sets user to the user's name and UID, or to UID alone.
user_named() {
  local name=""
  id -nu -- "$1" 2>/dev/null | read -r name
  user=$1
  [ -z "$name" ] || user="$name ($1)"
}
# link_refusal LINK FOLDER UID: sets refusal to what the messages say of a
# link that is not followed.
link_refusal() {
  user_named "$3"
  refusal="the link $1 of user $user in $2, a folder that other users may write: there"
  refusal+=" a link is followed only when it is this user's, the folder owner's or root's"
  refusal+=" (name the file or folder itself)"
}
# check_input WHAT FILE: tells when FILE is not a readable regular file.
check_input() {
  if [ ! -e "$2" ]; then fault "$1" "$2" "does not exist"
  elif [ ! -f "$2" ]; then fault "$1" "$2" "is not a regular file"
  elif [ ! -r "$2" ]; then fault "$1" "$2" "cannot be read"
  else return 0
  fi
  return 1
}

# The links on the input files' paths, by the rule of link_refused. A path
# is looked at name by name from the folder the script runs in (or /), the
# target of a link taking the link's place; what each name is, is found
# with one stat for the names of all inputs (more only where links are).
# found: a path looked up, and "MODE UID" of what is there ("" for nothing).
declare -A found=()
# look_up PATH...: puts each absolute PATH that is not in found yet into it.
look_up() {
  local path record mode uid new=()
  for path in "$@"; do
    if [ -z "${found[$path]+set}" ]; then found[$path]="" new+=("$path"); fi
  done
  [ ${#new[@]} -gt 0 ] || return 0
  stat --printf '%f %u %n\0' -- "${new[@]}" 2>/dev/null |
    while IFS= read -r -d '' record; do
      mode=${record%% *} record=${record#* }
      uid=${record%% *}
      found[${record#* }]="$mode $uid"
    done
}
# path_names PATH: sets base to the folder PATH's names are taken from,
# names to those names, and paths to the path up to each of them.
path_names() {
  local rest=$1 name at
  base=$start names=() paths=()
  case $rest in /*) base=/ ;; esac
  at=$base
  while [ -n "$rest" ]; do
    name=${rest%%/*}
    if [ "$name" = "$rest" ]; then rest=""; else rest=${rest#*/}; fi
    case $name in "" | .) continue ;; esac
    case $at in /) at=/$name ;; *) at=$at/$name ;; esac
    names+=("$name") paths+=("$at")
  done
}
# input_link FILE: sets refusal to what the messages say of the first link on
# FILE's path that is not followed, or to nothing. A link in /proc (such as
# /dev/stdin's target, an open descriptor's name) is the kernel's and is
# read through; a path that ends or breaks elsewhere is for check_input.
input_link() {
  local path=$1 base names paths folder i mode uid fs target links=0
  refusal=""
  while :; do
    path_names "$path"
    look_up "$base" "${paths[@]}"
    folder=$base
    for ((i = 0; i < ${#names[@]}; i++)); do
      [ -n "${found[${paths[i]}]}" ] || return 0
      mode=${found[${paths[i]}]%% *} uid=${found[${paths[i]}]#* }
      case $((16#$mode & 16#F000)) in
        $((16#4000))) folder=${paths[i]} ;;
        $((16#A000)))
          fs=""
          stat -f -c %T -- "$folder" | read -r fs
          [ "$fs" != proc ] || return 0
          if link_refused "${found[$folder]%% *}" "${found[$folder]#* }" "$uid"; then
            link_refusal "${paths[i]}" "$folder" "$uid"
            return 0
          fi
          ((++links <= 40)) || return 0
          target=""
          readlink -- "${paths[i]}" | IFS= read -r -d '' target
          target=${target%$'\n'}
          [ -n "$target" ] || return 0
          case $target in /*) path=$target ;; *) path=$folder/$target ;; esac
          for ((i++; i < ${#names[@]}; i++)); do path+=/${names[i]}; done
          continue 2 ;;
        *) return 0 ;;
      esac
    done
    return 0
  done
}

# netlist_marked: whether the netlist holds "$NETS", the marker that its
# nets follow; without it QM_NetImport finds nothing, as in a table.
# shellcheck disable=SC2016 # the marker, not an expansion
netlist_marked() {
  local code=0
  LC_ALL=C grep -qF -- '$NETS' "$netlist" || code=$?
  case $code in
    0) return 0 ;;
    1) fault netlist "$netlist" 'holds no "$NETS", the marker before its nets: is it a netlist?' ;;
    *) fault netlist "$netlist" "cannot be read" ;;
  esac
  return 1
}
# listed WORD...: sets list to the words, as "A, B and C".
listed() {
  list=$1
  shift
  while [ $# -gt 1 ]; do list+=", $1"; shift; done
  if [ $# = 1 ]; then list+=" and $1"; fi
}
# bom_columns: sets bom_numbers to what QM_BomToUnits takes: the first data
# line, 1, and the columns of Ref, Value, Model, Maker and Imp, found by
# these names (in any case, blanks around them dropped) among the fields of
# the table's first line, split as QM_BomToUnits splits a line: at ",", or
# at ";" in a line without ","; a pair of double quotes protects the commas
# between them. A UTF-8 byte-order mark before the line is skipped. Tells
# the fault when a name is missing or named twice.
bom_numbers=""
bom_columns() {
  local LC_ALL=C line="" rest cell separator="" cells=() i name lacking=() twice=()
  local -A column=()
  IFS= read -r -n 65536 line <"$bom" || :
  line=${line#$'\xef\xbb\xbf'}
  line=${line%$'\r'}
  rest=$line line=""
  while [[ $rest == *\"*\"* ]]; do
    line+=${rest%%\"*}
    rest=${rest#*\"}
    cell=${rest%%\"*}
    line+=${cell//,/$'\x02'}
    rest=${rest#*\"}
  done
  line+=$rest
  case $line in *,*) separator=, ;; *\;*) separator=\; ;; esac
  if [ -n "$separator" ]; then
    rest=$line
    while [[ $rest == *"$separator"* ]]; do
      cells+=("${rest%%"$separator"*}")
      rest=${rest#*"$separator"}
    done
    cells+=("$rest")
  fi
  for i in "${!cells[@]}"; do
    name=${cells[i]}
    name=${name#"${name%%[! $'\t']*}"}
    name=${name%"${name##*[! $'\t']}"}
    name=${name,,}
    case $name in
      ref | value | model | maker | imp)
        if [ -z "${column[$name]+set}" ]; then column[$name]=$i
        elif [[ " ${twice[*]} " != *" ${name^} "* ]]; then twice+=("${name^}")
        fi ;;
    esac
  done
  for name in Ref Value Model Maker Imp; do
    [ -n "${column[${name,,}]+set}" ] || lacking+=("$name")
  done
  if [ ${#lacking[@]} = 0 ] && [ ${#twice[@]} = 0 ]; then
    bom_numbers="1 ${column[ref]} ${column[value]} ${column[model]} ${column[maker]} ${column[imp]}"
    return 0
  fi
  if [ ${#lacking[@]} -gt 0 ]; then
    listed "${lacking[@]}"
    list="lacks $list"
  else
    listed "${twice[@]}"
    list="names $list twice"
  fi
  fault "bill of materials" "$bom" "$list in its first line: the table must begin with a header that" \
    "names its columns Ref, Value, Model, Maker and Imp, each once, in any order and case," \
    "as \"Ref,Value,Model,Maker,Imp\" does"
  return 1
}

# The input files, what each is, and which of them may be read.
input_files=("$netlist" "$bom") input_whats=(netlist "bill of materials")
for tagged in "$@"; do input_files+=("$tagged") input_whats+=("tagged file"); done
if [ -n "$cons" ]; then input_files+=("$cons") input_whats+=("connection file"); fi
if [ -n "$symbols" ]; then input_files+=("$symbols") input_whats+=("symbol file"); fi
every_path=()
for file in "${input_files[@]}"; do
  path_names "$file"
  every_path+=("$base" "${paths[@]}")
done
look_up "${every_path[@]}"
readable=()
for i in "${!input_files[@]}"; do
  readable[i]=0
  input_link "${input_files[i]}"
  if [ -n "$refusal" ]; then
    fault "${input_whats[i]}" "${input_files[i]}" "goes through $refusal"
  elif check_input "${input_whats[i]}" "${input_files[i]}"; then
    readable[i]=1
  fi
done
if [ "${readable[0]}" = 1 ]; then netlist_marked; fi
if [ "${readable[1]}" = 1 ]; then bom_columns; fi

# OUT_FOLDER is entered one name of its path at a time, each checked where
# it is met (lstat) and compared once entered, so that a name swapped
# meanwhile is found. Links are followed by the protected-links rule above;
# the names that are missing at the end of the path are made, those that a
# link points to are not (a link to nothing).
out_fault() { fault "output folder" "${out:-\"\"}" "$1"; }
walked="" # the path walked so far, for the messages
missing="" # the rest of the path, from the first name that is missing
making=0 # 1: missing names are made
links=0
# entered ID: the current folder, just entered, must be the one whose device
# and inode are ID.
entered() {
  local id=""
  stat -c '%d:%i' . | read -r id
  [ -n "$id" ] && [ "$id" = "$1" ]
}
# make_folder NAME: makes the folder NAME in the current one; prints 1 when
# it did (else 0), what stat finds there ("MODE UID ID", or an empty line)
# and mkdir's message.
make_folder() {
  local error="" made=1
  mkdir -- "./$1" 2>&1 >/dev/null | IFS= read -r error
  [ "${PIPESTATUS[0]}" = 0 ] || made=0
  echo $made
  stat -c '%f %u %d:%i' -- "./$1" 2>/dev/null || echo
  printf '%s\n' "$error"
}
# walk PATH LAST IN_LINK: enters the folders of PATH from the current one.
# LAST is 1 when nothing of OUT_FOLDER's path follows PATH, IN_LINK 1 when
# PATH is a link's target. Returns 1 after telling a fault, 2 when a name of
# a link's target is missing; sets missing when a name of OUT_FOLDER's own
# path is missing and making is 0.
walk() {
  local rest=$1 last=$2 in_link=$3 name at mode uid id dir_mode dir_uid fs="" target code
  local inner_last error made
  while [ -n "$rest" ]; do
    name=${rest%%/*}
    if [ "$name" = "$rest" ]; then rest=""; else rest=${rest#*/}; fi
    case $walked in "") at=$name ;; */) at=$walked$name ;; *) at=$walked/$name ;; esac
    case $name in
      "" | .) continue ;;
      ..) cd -P .. || { out_fault "cannot be reached: $at cannot be entered"; return 1; }
          walked=$at; continue ;;
    esac
    mode=""
    stat -c '%f %u %d:%i' -- . "./$name" 2>/dev/null |
      { read -r dir_mode dir_uid _; read -r mode uid id; }
    if [ -z "$mode" ]; then
      [ "$in_link" = 0 ] || return 2
      if [ $making = 0 ]; then
        missing=$name${rest:+/$rest}
        return 0
      fi
      # Another run may make it meanwhile: then it is taken as it is. A
      # signal meanwhile is acted on once the folder is known, so that it
      # can be removed again (as for the run's folder below).
      made="" error=""
      on_signal=note
      while (ignore_signals; make_folder "$name") |
              { read -r made; read -r mode uid id; IFS= read -r error; }
            [ -z "$made" ] && [ ${#noted[@]} = 0 ]; do :; done
      on_signal=interrupted
      if [ "$made" = 1 ] && [ "$uid" = "$EUID" ]; then
        made_names+=("$name") made_ids+=("$id") made_paths+=("$at")
      fi
      if [ ${#noted[@]} -gt 0 ]; then interrupted "${noted[@]}"; fi
      if [ -z "$mode" ]; then
        out_fault "cannot be made${error:+: ${error##*: }}"
        return 1
      fi
      if [ "$made" = 1 ] && [ "$uid" != "$EUID" ]; then
        out_fault "was changed while it was made: $at is not the folder made"
        return 1
      fi
    fi
    case $((16#$mode & 16#F000)) in
      $((16#4000))) # a folder
        if ! cd -P -- "./$name" 2>/dev/null; then
          if [ -z "$rest" ] && [ "$last" = 1 ]; then
            out_fault "cannot be written by this user"
          else
            out_fault "cannot be written by this user: $at cannot be entered"
          fi
          return 1
        fi
        if ! entered "$id"; then
          out_fault "was changed while it was checked: $at"
          return 1
        fi
        walked=$at ;;
      $((16#A000))) # a symbolic link
        stat -f -c %T . | read -r fs
        if [ "$fs" = proc ]; then
          out_fault "goes through $at, a link in /proc (an open descriptor's name): name the folder itself"
          return 1
        fi
        if link_refused "$dir_mode" "$dir_uid" "$uid"; then
          link_refusal "$at" "${walked:-$start}" "$uid"
          out_fault "goes through $refusal"
          return 1
        fi
        if ((++links > 40)); then
          out_fault "cannot be reached: too many links on its path"
          return 1
        fi
        target=""
        readlink -- "./$name" | IFS= read -r -d '' target
        target=${target%$'\n'}
        case $target in /*) cd / && walked=/ ;; esac
        inner_last=0
        if [ -z "$rest" ] && [ "$last" = 1 ]; then inner_last=1; fi
        code=0
        if [ -z "$target" ]; then code=2
        else walk "$target" $inner_last 1 || code=$?
        fi
        if [ $code = 2 ]; then
          if [ -z "$rest" ] && [ "$last" = 1 ]; then
            out_fault "is a link to nothing"
          else
            out_fault "goes through $at, a link to nothing"
          fi
        fi
        [ $code = 0 ] || return 1 ;;
      *)
        if [ -z "$rest" ] && [ "$last" = 1 ]; then
          out_fault "exists and is not a folder"
        else
          out_fault "cannot be made: $at is not a folder"
        fi
        return 1 ;;
    esac
  done
}
# foreign_out: whether OUT_FOLDER, the current folder, belongs to another
# user than this one and its folder's owner, in a sticky folder that its
# group or others may write, as the programs refuse another's file there;
# sets user to its owner, for the message.
foreign_out() {
  local uid parent_mode="" parent_uid
  stat -c '%f %u' -- . .. | { read -r _ uid; read -r parent_mode parent_uid; }
  [ -n "$parent_mode" ] && (((16#$parent_mode & 8#1000) && (16#$parent_mode & 8#022))) &&
    [ "$uid" != "$EUID" ] && [ "$uid" != "$parent_uid" ] || return 1
  user_named "$uid"
}
if [ -z "$out" ]; then
  out_fault "is an empty name"
else
  case $out in /*) cd / && walked=/ ;; esac
  if walk "$out" 1 0; then
    if [ -n "$missing" ]; then
      if [ ! -w . ] || [ ! -x . ]; then
        options=""
        findmnt -n -o OPTIONS -T . 2>/dev/null | IFS= read -r options
        case ,$options, in
          *,ro,*) out_fault "cannot be made: ${walked:-$start} is on a read-only file system" ;;
          *) out_fault "cannot be made: ${walked:-$start} cannot be written by this user" ;;
        esac
      fi
    elif foreign_out; then
      out_fault "is the folder of user $user in a sticky folder that other users may write:" \
        "there the results go only into a folder of this user's or of that folder's owner"
    elif [ ! -w . ] || [ ! -x . ] || [ ! -r . ]; then
      # read too, for the lock
      out_fault "cannot be written by this user"
    fi
  fi
fi
[ $ok = 1 ] || exit 2
if [ -n "$missing" ]; then
  making=1
  walk "$missing" 1 0 || exit 2
fi
out_id=""
stat -c '%d:%i' . | read -r out_id

# One run at a time into OUT_FOLDER: the lock, on the folder itself, is held
# until the script ends. flock -E tells a lock held by another run from a
# failing flock. While it waits, it waits a second at a time, so that a
# signal to the script alone ends it within a second.
if ! exec 9<.; then
  out_fault "cannot be opened to lock it"
  exit 2
fi
code=0
flock -n -E 200 9 || code=$?
if [ $code = 200 ]; then
  echo "chain.sh: waiting for the other run into $out to end" >&2
  while code=0; flock -w 1 -E 200 9 || code=$?; [ $code = 200 ]; do :; done
fi
if [ $code != 0 ]; then
  out_fault "cannot be locked: flock failed with exit code $code"
  exit 2
fi

# The rest runs with descriptor 9 closed: bash keeps the lock's descriptor
# meanwhile in a copy that it closes for every command it runs, so the lock
# is held but no program inherits it (a process that a program leaves
# behind would hold it past the run).
{
# remove_run_folder [HEADING]: empties the run's folder from within, then
# leaves it and removes it by its name in OUT_FOLDER, if that still is this
# folder. With HEADING, what rm says goes into the log (descriptor 8), after
# that line, and not to standard error.
remove_run_folder() {
  local id="" heading=${1-} line
  if [ -z "$heading" ]; then
    (shopt -s nullglob dotglob; set -- *; [ $# = 0 ] || exec rm -rf -- "$@") || return 1
  else
    (shopt -s nullglob dotglob; set -- *; [ $# = 0 ] || exec rm -rf -- "$@") 2>&1 >/dev/null |
      while IFS= read -r line; do
        if [ -n "$heading" ]; then echo "$heading" >&8 2>/dev/null; heading=""; fi
        echo "$line" >&8 2>/dev/null
      done
    [ "${PIPESTATUS[0]}" = 0 ] || return 1
  fi
  cd -P .. || return 1
  stat -c '%d:%i' -- "./$run" 2>/dev/null | read -r id
  if [ "$id" = "$run_id" ]; then rmdir -- "./$run" || return 1; fi
}

# The run's own folder, inside OUT_FOLDER and so on its file system, so that
# its results can replace the old ones by renames. Meanwhile a signal is only
# noted and acted on once the folder is entered: a folder of unknown name
# can't be removed. So the commands run with the signals ignored; one that a
# signal ends before it ignores them has done nothing and runs again (mktemp
# only if that signal was not the script's too).
# Another user who may write OUT_FOLDER can swap the new folder for another
# before it is entered: it must be this user's, empty, enterable by no one
# else and right inside OUT_FOLDER under its name. Only then is it entered
# for good: the programs run in it and it is named relative to it.
# check_run_folder NAME: prints the device and inode of the current folder,
# entered by NAME from OUT_FOLDER, when it is such a folder; fails otherwise.
check_run_folder() {
  local mode="" owner id parent there entries
  stat -c '%f %u %d:%i' -- . .. "../$1" |
    { read -r mode owner id; read -r _ _ parent; read -r _ _ there; }
  shopt -s nullglob dotglob
  entries=(*)
  [ -n "$mode" ] && [ "$owner" = "$EUID" ] && (((16#$mode & 8#077) == 0)) &&
    [ "$parent" = "$out_id" ] && [ "$there" = "$id" ] && [ ${#entries[@]} = 0 ] && echo "$id"
}
name="" run_id=""
on_signal=note
while code=0; (ignore_signals; exec mktemp -d .chain-XXXXXX) | IFS= read -r name || code=${PIPESTATUS[0]}
      [ -z "$name" ] && [ "$code" -ge 128 ] && [ ${#noted[@]} = 0 ]; do :; done
if [ -z "$name" ]; then
  if [ ${#noted[@]} -gt 0 ]; then interrupted "${noted[@]}"; fi
  unmake
  echo "chain.sh: no folder for the run can be made in $out; $unmade" >&2
  exit 1
fi
if cd -P -- "./$name"; then
  while code=0; (ignore_signals; check_run_folder "$name") | read -r run_id || code=${PIPESTATUS[0]}
        [ "$code" -ge 128 ]; do :; done
fi
if [ -z "$run_id" ]; then
  if [ ${#noted[@]} -gt 0 ]; then interrupted "${noted[@]}"; fi
  echo "chain.sh: the run's folder $out/$name was swapped for another before the run" \
       "entered it (someone else may write $out); nothing ran and $out was left as it was" >&2
  exit 1
fi
run=$name
on_signal=interrupted
if [ ${#noted[@]} -gt 0 ]; then interrupted "${noted[@]}"; fi

# failed: ends the script after a failed step, keeping the run's folder.
failed() {
  echo "$out was left as it was; this run's log and partial project are in $out/$run/" >&2
  exit 1
}
# is_interrupt CODE: whether CODE is that of a command that a signal above
# ended; sets signal to it.
is_interrupt() {
  local number=$(($1 - 128)) name="" candidate
  signal=""
  ((number > 0 && number < 128)) || return 1
  kill -l "$number" 2>/dev/null | read -r name
  for candidate in "${signals[@]}"; do
    if [ "$candidate" = "$name" ] || [ "$candidate" = "$number" ]; then
      signal=$candidate
      return 0
    fi
  done
  return 1
}

# reason_of MESSAGE: sets reason to the reason at the end of a command's
# message ("...: REASON"), told plainly when the disk is full.
reason_of() {
  local available="" free=""
  reason=${1##*: }
  stat -f -c '%a %f' . | read -r available free
  if [ "$EUID" = 0 ]; then available=$free; fi
  if [ "$reason" = "No space left on device" ] || [ "$available" = 0 ]; then
    reason="the disk is full${reason:+ ($reason)}"
  fi
}

error="" # a new, empty project
{ mkdir pages && printf '\n' >project.qmp; } 2>&1 | IFS= read -r error
if [ "${PIPESTATUS[0]}" != 0 ]; then
  reason_of "$error"
  echo "chain.sh: the new project $out/$run/project.qmp cannot be written: $reason" >&2
  failed
fi

paths() { grep -c '^\[PL_\]' project.qmp || true; }
# microseconds: the wall clock in microseconds, into now.
microseconds() { now=${EPOCHREALTIME//[!0-9]/}; }

# run PROGRAM FILE [ARG...]: runs one program on the project, its messages
# into the log. FILE, an input file (or empty for none), is named as given,
# so in the log too, and taken from the folder the script runs in.
run() {
  local program=$1 file=$2 before after seconds start_us now code=0 error reason
  shift 2
  local shown=("$@") args=("$@")
  if [ -n "$file" ]; then
    shown=("$file" "$@")
    case $file in /*) ;; *) file=$start/$file ;; esac
    args=("$file" "$@")
  fi
  paths | read -r before
  error=""
  { echo "== $program ${shown[*]}" >>run.log; } 2>&1 | IFS= read -r error
  if [ "${PIPESTATUS[0]}" != 0 ]; then
    reason_of "$error"
    echo "chain.sh: the log $out/$run/run.log cannot be written: $reason" >&2
    failed
  fi
  microseconds
  start_us=$now
  "$bin/$program" project.qmp project.qmp "${args[@]}" >>run.log 2>&1 || code=$?
  if [ $code -ne 0 ]; then
    if is_interrupt $code; then interrupted "$signal"; fi
    echo "$program failed with exit code $code; the end of $out/$run/run.log:" >&2
    tail -n 5 run.log >&2
    failed
  fi
  paths | read -r after
  microseconds
  seconds=$(((now - start_us + 500) / 1000))
  printf -v seconds '%3d.%03d' $((seconds / 1000)) $((seconds % 1000))
  printf '  %-14s paths %6d -> %6d  %s s\n' "$program" "$before" "$after" "$seconds"
}

run QM_NetImport "$netlist" "$prefix"
if ! LC_ALL=C grep -q '^\[UL_\].*,CAT:TYPE,VAL:Net,;$' project.qmp; then
  echo "chain.sh: the netlist $netlist gave no net: no line after its \"\$NETS\" is a net" \
       "line (\"NET ; PINS\")" >&2
  failed
fi
run QM_BomToUnits "$bom" "$prefix" "$bom_numbers"
for tagged in "$@" ${symbols:+"$symbols"}; do
  run QM_ExtToUnits "$tagged"
done
if [ -n "$cons" ]; then
  run QM_ExtToCons "$cons"
fi
run QM_TraceGnd ""
run QM_TraceVcc ""
run QM_TraceSig ""
run QM_PathReduce ""
run QM_PowerEval ""
run QM_NetPages "" pages/
code=0
python3 "$here/netpages/add_page_assets.py" pages/ || code=$?
if [ $code -ne 0 ]; then
  if is_interrupt $code; then interrupted "$signal"; fi
  echo "add_page_assets.py failed with exit code $code" >&2
  failed
fi

# replace: each new result takes the place of the old one in OUT_FOLDER,
# which moves into the run's folder first (so that it can be put back); at
# the first rename that fails, what was renamed is put back, the last first.
# Runs in a subshell that ignores the signals, so that none can cut it
# short; one that comes before it does so ends it before its first rename.
# Exits 0 when done, 1 when all is put back, 2 when not.
replace() {
  ignore_signals
  local name moved=()
  for name in project.qmp run.log pages; do
    if [ -e "../$name" ] || [ -L "../$name" ]; then
      mv -T -- "../$name" "old-$name" || put_back
      moved+=("../$name" "old-$name")
    fi
    mv -T -- "$name" "../$name" || put_back
    moved+=("$name" "../$name")
  done
  exit 0
}
# put_back: renames back what replace has renamed, the last first.
put_back() {
  local i
  for ((i = ${#moved[@]} - 2; i >= 0; i -= 2)); do
    mv -T -- "${moved[i + 1]}" "${moved[i]}" || exit 2
  done
  exit 1
}

# count_files FOLDER: sets files to the number of files under FOLDER, as
# the messages give it.
count_files() {
  local dots=""
  find "$1" ! -type d -printf . 2>/dev/null | IFS= read -r -d '' dots
  files="${#dots} files"
  [ ${#dots} != 1 ] || files="1 file"
}
# step MESSAGE: tells that a step that can take long begins. On a terminal,
# from its third second on, a line below tells how long it has gone on,
# until step_done takes it away. (Not in a file or pipe: one line a step.)
ticker=""
# shellcheck disable=SC2016 # expanded by the shell that ticks
ticking='shown=""
end() { [ -z "$shown" ] || printf "\r%${#shown}s\r" "" >&2; exit 0; }
trap end TERM HUP
seconds=0
while kill -0 "$PPID" 2>/dev/null; do
  sleep 1 & wait $!
  seconds=$((seconds + 1))
  if [ $seconds -ge 3 ]; then shown="  still at it: $seconds s"; printf "\r%s" "$shown" >&2; fi
done
end'
step() {
  say "$1"
  if [ -t 2 ]; then
    "$BASH" -c "$ticking" &
    ticker=$!
  fi
}
step_done() {
  local pid=$ticker
  [ -n "$pid" ] || return 0
  ticker=""
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# Every step succeeded. A signal during the replace is noted and acted on
# once it is done, or undone, so that an interrupt never leaves old and new
# results mixed. The new log stays open, for what the removal of the old
# results may have to say.
exec 8>>run.log
count_files pages
on_signal=note
step "putting the new results into $out: project.qmp, run.log and pages/ with $files"
code=0
(replace) || code=$?
step_done
if [ $code != 0 ] && [ $code != 1 ] && [ $code != 2 ] && is_interrupt $code; then
  interrupted "$signal" # the subshell ended before it began
fi
if [ $code != 0 ]; then
  echo "chain.sh: the new results could not replace the old ones in $out" >&2
  if [ $code = 1 ]; then
    if [ ${#noted[@]} -gt 0 ]; then interrupted "${noted[@]}"; fi
    echo "$out was left as it was; this run's results are in $out/$run/" >&2
  else
    echo "not all of the old results could be put back in $out;" \
         "the rest of them and this run's results are in $out/$run/" >&2
    if [ ${#noted[@]} -gt 0 ]; then end_by_signal "${noted[@]}"; fi
  fi
  exit 1
fi

# old_results_left SIGNAL: ends by the signal while the old results are
# removed, telling where the rest of them is.
# shellcheck disable=SC2317 # run by the traps, through on_signal
old_results_left() {
  ignore_signals
  step_done
  say "interrupted; the new results are in $out; the rest of the old ones is left in $out/$run/"
  end_by_signal "$1"
}
# The new results are in place; the old ones, in the run's folder, go with
# it. That can take long for many pages, so here a signal ends the script.
on_signal=old_results_left
if [ -e old-project.qmp ] || [ -e old-run.log ] || [ -e old-pages ]; then
  count_files .
  step "removing the old results ($files)"
fi
if ! remove_run_folder "== the old results could not all be removed; the rest of them is in $out/$run/:"; then
  step_done
  echo "chain.sh: the new results are in $out; the old ones could not all be removed:" \
       "the rest of them is in $out/$run/ (what rm said is at the end of $out/run.log)" >&2
fi
step_done
if [ ${#noted[@]} -gt 0 ]; then
  ignore_signals
  case ${noted[0]} in [0-9]*) what="signal ${noted[0]}" ;; *) what=SIG${noted[0]} ;; esac
  say "interrupted by $what once the replace had begun; the new results are in $out"
  end_by_signal "${noted[@]}"
fi
exit 0
} 9<&-
