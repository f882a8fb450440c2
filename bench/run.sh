#!/usr/bin/env bash
# Benchmark of Quillmark's project file handling and import programs.
#
#   bench/run.sh [--pins N] [--paths M] [--runs R] [--no-build] [--core] [--cpus LIST]
#   bench/run.sh --netpages [--pins N] [--paths M] [--runs R] [--no-build] [--cpus LIST]
#
# Builds a Release build (BUILD_DIR, default build-bench), writes synthetic
# inputs of N pins with M paths (default 100000 and 200000) and of twice
# that size (OUT_DIR, default bench/out), and measures, R times each
# (default 3; the median wall time and the largest peak memory count):
#   copy        cp of the project file without paths
#   round trip  QM_PathReduce on the project without paths (load and save)
#   reduce      QM_PathReduce on the project with its paths
#   imports     QM_NetImport, QM_BomToUnits, QM_ExtToUnits, QM_ExtToCons on
#               the generated inputs, each beside the round trip of the
#               project it writes (skipped while a program is not built)
#   chain       QM_TraceGnd, QM_TraceVcc, QM_TraceSig, QM_PathReduce and
#               QM_PowerEval one after the other on the project that the
#               imports make of the board, each beside the round trip of the
#               project it reads, with the number of paths each appends
# It prints a table and PASS or FAIL for each target, then times the imports
# on the real boards in BOARDS_DIR (report only): a folder the user sets that
# holds a folder per board with its board.net and bom.csv, such as the two
# public boards of bench/boards/run.sh, which Quillmark does not ship; unset,
# or without such a folder, those rows are skipped with a line saying why.
# --core measures only copy, round trip and reduce; --cpus runs every
# measured command under taskset -c LIST.
# --netpages measures QM_NetPages after the whole chain instead
# (bench/netpages.sh; default 10000 pins, paths twice the pins).
# Exit code 1 when a target fails.
#
# Wall times come from hyperfine when it is installed, otherwise from bash;
# peak memory from GNU time (/usr/bin/time -v), otherwise from sampling
# /proc (approximate).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$repo/build-bench}
out_dir=${OUT_DIR:-$repo/bench/out}
boards_dir=${BOARDS_DIR:-}
case $boards_dir in
  "" | /*) ;;
  *) boards_dir=$PWD/$boards_dir ;;  # the measurements run in other folders
esac
pins=""
paths=""
runs=3
mode=core
build=1
prefix=BRD
bom_columns="1 0 1 2 3 4"
imports=(QM_NetImport QM_BomToUnits QM_ExtToUnits QM_ExtToCons)
chain=(QM_TraceGnd QM_TraceVcc QM_TraceSig QM_PathReduce QM_PowerEval)
cpus=""

usage() {
  sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --pins) pins=${2:?}; shift 2 ;;
    --paths) paths=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --no-build) build=0; shift ;;
    --core) imports=(); chain=(); shift ;;
    --netpages) mode=netpages; shift ;;
    --cpus) cpus=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done
if [ $mode = netpages ]; then
  pins=${pins:-10000}
  paths=${paths:-$((2 * pins))}
  # The whole chain before the page writer (the imports here, the rest in
  # chain), each program where it builds.
  imports=(QM_BomToUnits QM_ExtToUnits QM_ExtToCons QM_NetPages)
fi
pins=${pins:-100000}
paths=${paths:-200000}
for n in "$pins" "$paths" "$runs"; do
  [[ $n =~ ^[0-9]+$ ]] || usage
done
[ "$runs" -ge 1 ] && [ "$pins" -ge 1 ] || usage
[[ $cpus =~ ^[0-9,-]*$ ]] || usage
pin_cpus=()
if [ -n "$cpus" ]; then
  command -v taskset >/dev/null || { echo "--cpus needs taskset (Debian package util-linux)"; exit 1; }
  pin_cpus=(taskset -c "$cpus")
fi
mkdir -p "$out_dir"
log_dir=$out_dir/logs
mkdir -p "$log_dir"
rm -f "$log_dir/times.txt" "$log_dir/stderr.log"

# ---------------------------------------------------------------- tools

gnu_time=""
if [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
  gnu_time=/usr/bin/time
else
  echo "note: GNU time (/usr/bin/time) is not installed: peak memory is sampled from /proc" \
       "and only approximate (install it with: apt-get install time)"
fi
hyperfine_cmd=$(command -v hyperfine || true)
if [ -n "$hyperfine_cmd" ]; then
  echo "note: wall times from $hyperfine_cmd"
else
  echo "note: hyperfine is not installed: wall times are measured with bash (EPOCHREALTIME)"
fi

# ---------------------------------------------------------------- build

bin=$build_dir/bin
gen=$build_dir/bench/qm_gen_board
declare -A have=()
if [ $build = 1 ]; then
  echo "== build (Release) in $build_dir"
  cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF \
    >"$log_dir/configure.log" 2>&1 || { cat "$log_dir/configure.log"; exit 1; }
  cmake --build "$build_dir" -j "$(nproc)" --target qm_gen_board QM_PathReduce \
    >"$log_dir/build.log" 2>&1 || { tail -40 "$log_dir/build.log"; exit 1; }
  for prog in "${imports[@]}" "${chain[@]}"; do
    if cmake --build "$build_dir" -j "$(nproc)" --target "$prog" \
         >"$log_dir/build-$prog.log" 2>&1; then
      have[$prog]=1
    else
      echo "   $prog: not built yet (see $log_dir/build-$prog.log); its measurements are skipped"
    fi
  done
else
  for prog in "${imports[@]}" "${chain[@]}"; do
    [ -x "$bin/$prog" ] && have[$prog]=1
  done
fi
# The chain needs every program of it and the imports that make its project.
for prog in QM_BomToUnits QM_ExtToUnits QM_ExtToCons "${chain[@]}"; do
  [ -n "${have[$prog]:-}" ] || chain=()
done
[ -x "$gen" ] && [ -x "$bin/QM_PathReduce" ] || { echo "qm_gen_board or QM_PathReduce missing"; exit 1; }

# ---------------------------------------------------------------- measuring

declare -A wall=() rss=()
failed_runs=0

file_size() { stat -c %s "$1"; }

# Peak memory (KB) of one run of the command, and its exit code, without
# GNU time: the kernel's high-water mark read until the process ends.
run_sampled() {  # result-file command...
  local result=$1 peak=0 hwm pid code
  shift
  "$@" >/dev/null 2>>"$log_dir/stderr.log" &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    sleep 0.01
  done
  wait "$pid" && code=0 || code=$?
  echo "$peak $code" >"$result"
}

# One run: prints "seconds peak_kb exit_code".
run_once() {
  local t0 t1 code kb tmp=$log_dir/run.tmp
  t0=$EPOCHREALTIME
  if [ -n "$gnu_time" ]; then
    "$gnu_time" -v -o "$tmp" "${pin_cpus[@]}" "$@" >/dev/null 2>>"$log_dir/stderr.log" && code=0 || code=$?
    t1=$EPOCHREALTIME
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp")
  else
    run_sampled "$tmp" "${pin_cpus[@]}" "$@"
    t1=$EPOCHREALTIME
    read -r kb code <"$tmp"
  fi
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f", b - a}') ${kb:-0} $code"
}

# The median wall time of `runs` runs with hyperfine.
hyperfine_median() {  # command...
  local json=$log_dir/hyperfine.json cmd
  cmd=$(printf '%q ' "${pin_cpus[@]}" "$@")
  "$hyperfine_cmd" --runs "$runs" --warmup 0 --style none --shell bash --export-json "$json" \
    ${prepare:+--prepare "$prepare"} \
    "$cmd >/dev/null 2>>$(printf '%q' "$log_dir/stderr.log")" >/dev/null 2>&1 || return 1
  grep -o '"median": *[0-9.eE+-]*' "$json" | head -1 | sed 's/.*: *//'
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# measure NAME DIR COMMAND...: runs the command in DIR; sets wall[NAME]
# (median seconds) and rss[NAME] (largest peak, KB), or "ERR". When
# `prepare` is set, it runs in DIR before each run, untimed.
prepare=""
measure() {
  local name=$1 dir=$2 times="" peak=0 t kb code i
  shift 2
  echo "== $name: $*" >>"$log_dir/stderr.log"
  for ((i = 0; i < runs; i++)); do
    [ -n "$prepare" ] && (cd "$dir" && eval "$prepare")
    read -r t kb code < <(cd "$dir" && run_once "$@")
    if [ "$code" != 0 ]; then
      echo "   $name failed with exit code $code (see $log_dir/stderr.log)"
      wall[$name]=ERR
      rss[$name]=ERR
      failed_runs=$((failed_runs + 1))
      return
    fi
    times+="$t"$'\n'
    echo "$name $t s $kb KB" >>"$log_dir/times.txt"
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  wall[$name]=$(printf '%s' "$times" | median)
  if [ -n "$hyperfine_cmd" ]; then
    t=$(cd "$dir" && hyperfine_median "$@") && wall[$name]=$t
  fi
  rss[$name]=$peak
}

fmt_s() { [ "$1" = ERR ] && echo ERR || awk -v v="$1" 'BEGIN {printf "%.3f", v}'; }
fmt_mb() { [ "$1" = ERR ] && echo ERR || awk -v v="$1" 'BEGIN {printf "%.1f", v / 1024}'; }
ratio() { { [ "$1" = ERR ] || [ "$2" = ERR ]; } && echo ERR ||
  awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }

check() {  # label value limit  (PASS when value <= limit)
  local verdict
  if [ "$2" = ERR ]; then
    verdict=FAIL
  else
    verdict=$(awk -v v="$2" -v l="$3" 'BEGIN {print (v <= l) ? "PASS" : "FAIL"}')
  fi
  printf '%-4s %-62s %8s (limit %s)\n' "$verdict" "$1" "$2" "$3"
}

generate() {  # pins paths dir
  rm -rf "$3"
  mkdir -p "$3"
  "$gen" --pins "$1" --paths "$2" --prefix "$prefix" --out "$3" >"$3/gen.txt"
  printf '\n\n\n\n\n\n\n\n' >"$3/empty.prj"  # an empty project: eight line ends
  : >"$3/empty.txt"                          # a tagged file without records
}

if [ $mode = netpages ]; then
  # shellcheck source=bench/netpages.sh
  source "$repo/bench/netpages.sh"
  exit $?
fi

# ---------------------------------------------------------------- inputs

size_n=$pins
size_2n=$((2 * pins))
data_dir() { echo "$out_dir/pins-$1"; }

echo "== generate inputs"
generate "$size_n" "$paths" "$(data_dir $size_n)"
generate "$size_2n" $((2 * paths)) "$(data_dir $size_2n)"
for s in $size_n $size_2n; do
  echo "   $s pins: $(cat "$(data_dir $s)/gen.txt")"
done
again=$out_dir/again
generate "$size_n" "$paths" "$again"
stable=yes
for f in board.prj board_paths.prj board.net bom.csv pins.txt design.txt; do
  cmp -s "$again/$f" "$(data_dir $size_n)/$f" || stable=no
done
rm -rf "$again"
echo "   generator byte-stable (same bytes from a second run): $stable"

declare -A in_size=() out_size=() appended=()

same_as_generated() {  # import-output generated
  local same=yes
  cmp -s "$1" "$2" || same=NO
  echo "   QM_NetImport output equals the generated project byte for byte: $same"
}
measure_size() {  # pins
  local s=$1 d
  d=$(data_dir "$s")
  echo "== measure $s pins ($runs runs each)"
  measure "copy@$s" "$d" cp board.prj copy.prj
  in_size[copy@$s]=$(file_size "$d/board.prj")
  measure "copy_paths@$s" "$d" cp board_paths.prj copy.prj
  in_size[copy_paths@$s]=$(file_size "$d/board_paths.prj")
  measure "roundtrip@$s" "$d" "$bin/QM_PathReduce" board.prj rt.prj
  in_size[roundtrip@$s]=$(file_size "$d/board.prj")
  measure "reduce@$s" "$d" "$bin/QM_PathReduce" board_paths.prj reduced.prj
  in_size[reduce@$s]=$(file_size "$d/board_paths.prj")
  rm -f "$d/copy.prj" "$d/rt.prj"
  local prog input args
  for prog in "${imports[@]}"; do
    [ -n "${have[$prog]:-}" ] || continue
    case $prog in
      QM_NetImport) input=empty.prj; args=(board.net "$prefix") ;;
      QM_BomToUnits) input=board.prj; args=(bom.csv "$prefix" "$bom_columns") ;;
      QM_ExtToUnits | QM_ExtToCons) input=board.prj; args=(pins.txt) ;;
    esac
    measure "$prog@$s" "$d" "$bin/$prog" "$input" "$prog.prj" "${args[@]}"
    [ "${wall[$prog@$s]}" = ERR ] && continue
    in_size[$prog@$s]=$(file_size "$d/$input")
    out_size[$prog@$s]=$(file_size "$d/$prog.prj")
    measure "rt:$prog@$s" "$d" "$bin/QM_PathReduce" "$prog.prj" rt.prj
    in_size[rt:$prog@$s]=$(file_size "$d/$prog.prj")
    [ $prog = QM_NetImport ] && same_as_generated "$d/$prog.prj" "$d/board.prj"
    rm -f "$d/rt.prj" "$d/$prog.prj"
  done
  rm -f "$d/reduced.prj"
  [ ${#chain[@]} -gt 0 ] && measure_chain "$s"
}

path_count() { grep -c '^\[PL_\]' "$1" || true; }

# The chain on the project that the imports make of the board and its
# design file (design.txt), one program
# after the other; each beside the round trip of the project it reads (a
# QM_ExtToCons with a tagged file without records: load and save).
measure_chain() {  # pins
  local s=$1 d input=design.prj prog out
  d=$(data_dir "$s")
  ( cd "$d" && "$bin/QM_BomToUnits" board.prj c1.prj bom.csv "$prefix" "$bom_columns" &&
    "$bin/QM_ExtToUnits" c1.prj c2.prj design.txt && "$bin/QM_ExtToCons" c2.prj design.prj design.txt
  ) >/dev/null 2>>"$log_dir/stderr.log" || { echo "   the chain's project could not be made"; return; }
  rm -f "$d/c1.prj" "$d/c2.prj"
  for prog in "${chain[@]}"; do
    out=$prog.prj
    measure "rt:$prog@$s" "$d" "$bin/QM_ExtToCons" "$input" rt.prj empty.txt
    in_size[rt:$prog@$s]=$(file_size "$d/$input")
    measure "$prog@$s" "$d" "$bin/$prog" "$input" "$out"
    [ "${wall[$prog@$s]}" = ERR ] && break
    in_size[$prog@$s]=$(file_size "$d/$input")
    out_size[$prog@$s]=$(file_size "$d/$out")
    appended[$prog@$s]=$(( $(path_count "$d/$out") - $(path_count "$d/$input") ))
    [ "$input" = design.prj ] || rm -f "$d/$input"
    input=$out
  done
  rm -f "$d/rt.prj" "$d/$input" "$d/design.prj"
}

measure_size "$size_n"
measure_size "$size_2n"

# ---------------------------------------------------------------- report

rows=(copy copy_paths roundtrip reduce)
for prog in "${imports[@]}"; do
  [ -n "${have[$prog]:-}" ] && rows+=("$prog" "rt:$prog")
done
for prog in "${chain[@]}"; do
  rows+=("rt:$prog" "$prog")
done

{
  echo
  echo "Results: N = $size_n pins / $paths paths, 2N = $size_2n pins / $((2 * paths)) paths," \
       "median of $runs runs, $(nproc) cores"
  printf '%-18s %10s %10s %10s %10s %10s %8s\n' measurement "N s" "N MB" "2N s" "2N MB" \
    "in MB 2N" "2N/N"
  for r in "${rows[@]}"; do
    a=${wall[$r@$size_n]:-ERR}
    b=${wall[$r@$size_2n]:-ERR}
    in_mb=$(fmt_mb $(( ${in_size[$r@$size_2n]:-0} / 1024 )))
    printf '%-18s %10s %10s %10s %10s %10s %8s\n' "$r" "$(fmt_s "$a")" \
      "$(fmt_mb "${rss[$r@$size_n]:-ERR}")" "$(fmt_s "$b")" "$(fmt_mb "${rss[$r@$size_2n]:-ERR}")" \
      "$in_mb" "$(ratio "$b" "$a")"
  done
  echo "(s: median wall seconds; MB: peak resident memory; in MB: the project file read at 2N)"
  if [ -n "$cpus" ]; then echo "(every command ran on cpus $cpus)"; fi
  if [ ${#chain[@]} -gt 0 ]; then
    echo
    echo "Paths appended by the chain (QM_PathReduce: paths removed, negative):"
    for prog in "${chain[@]}"; do
      printf '%-18s %12s %12s\n' "$prog" "${appended[$prog@$size_n]:-ERR}" \
        "${appended[$prog@$size_2n]:-ERR}"
    done
  fi
} | tee "$out_dir/results.txt"

# Peak memory over the larger of the project files read and written.
memory_ratio() {  # name
  local bytes=${in_size[$1]:-0}
  [ "${out_size[$1]:-0}" -gt "$bytes" ] && bytes=${out_size[$1]}
  [ "${rss[$1]:-ERR}" = ERR ] && { echo ERR; return; }
  awk -v kb="${rss[$1]}" -v b="$bytes" 'BEGIN {printf "%.2f", (b > 0) ? kb * 1024 / b : 0}'
}

{
  echo
  echo "Targets:"
  for s in $size_n $size_2n; do
    check "round trip / copy at $s pins" "$(ratio "${wall[roundtrip@$s]}" "${wall[copy@$s]}")" 10
    check "reduce with paths / round trip at $s pins" \
      "$(ratio "${wall[reduce@$s]}" "${wall[roundtrip@$s]}")" 3
  done
  for r in roundtrip reduce "${imports[@]}" "${chain[@]}"; do
    [ -n "${wall[$r@$size_n]:-}" ] || continue
    check "$r: time at 2N / time at N" "$(ratio "${wall[$r@$size_2n]}" "${wall[$r@$size_n]}")" 2.3
  done
  for r in roundtrip reduce "${imports[@]}" "${chain[@]}"; do
    for s in $size_n $size_2n; do
      [ -n "${rss[$r@$s]:-}" ] || continue
      check "$r: peak memory / project file size at $s pins" "$(memory_ratio "$r@$s")" 4
    done
  done
  # An import beside the round trip of the project it writes, a program of
  # the chain beside that of the project it reads.
  for prog in "${imports[@]}" "${chain[@]}"; do
    whose=output
    [[ " ${chain[*]} " == *" $prog "* ]] && whose=input
    for s in $size_n $size_2n; do
      [ -n "${wall[$prog@$s]:-}" ] || continue
      check "$prog / round trip of its $whose at $s pins" \
        "$(ratio "${wall[$prog@$s]}" "${wall[rt:$prog@$s]:-ERR}")" 3
    done
  done
  for prog in "${imports[@]}"; do
    [ -n "${have[$prog]:-}" ] || echo "SKIP $prog: not built yet"
  done
  [ ${#chain[@]} -gt 0 ] || echo "SKIP the chain: a program of it is not built (or --core)"
} | tee -a "$out_dir/results.txt"
verdicts=$(grep -c '^FAIL' "$out_dir/results.txt" || true)

# ---------------------------------------------------------------- real boards

real_board() {  # folder
  local src=$1 name d
  name=$(basename "$src")
  d=$out_dir/board-$name
  rm -rf "$d"
  mkdir -p "$d"
  cp "$(data_dir "$size_n")/empty.prj" "$d/empty.prj"
  if [ -n "${have[QM_NetImport]:-}" ]; then
    measure "net:$name" "$d" "$bin/QM_NetImport" empty.prj net.prj "$src/board.net" "$name"
    printf '%-40s %-14s %8s s %8s MB\n' "$name" QM_NetImport "$(fmt_s "${wall[net:$name]}")" \
      "$(fmt_mb "${rss[net:$name]}")"
  fi
  if [ -n "${have[QM_BomToUnits]:-}" ]; then
    [ -f "$d/net.prj" ] || cp "$d/empty.prj" "$d/net.prj"
    measure "bom:$name" "$d" "$bin/QM_BomToUnits" net.prj bom.prj "$src/bom.csv" "$name" \
      "$bom_columns"
    printf '%-40s %-14s %8s s %8s MB\n' "$name" QM_BomToUnits "$(fmt_s "${wall[bom:$name]}")" \
      "$(fmt_mb "${rss[bom:$name]}")"
  fi
}

# The board folders in BOARDS_DIR: those that hold a netlist and a table.
boards=()
if [ -n "$boards_dir" ] && [ -d "$boards_dir" ]; then
  for src in "$boards_dir"/*/; do
    [ -f "$src/board.net" ] && [ -f "$src/bom.csv" ] && boards+=("${src%/}")
  done
fi
echo
if [ -z "${have[QM_NetImport]:-}${have[QM_BomToUnits]:-}" ]; then
  echo "Real boards: skipped (neither QM_NetImport nor QM_BomToUnits is measured)"
elif [ -z "$boards_dir" ]; then
  echo "Real boards: skipped (BOARDS_DIR is not set; see bench/README.md, Real boards)"
elif [ ${#boards[@]} -eq 0 ]; then
  echo "Real boards: skipped (BOARDS_DIR $boards_dir holds no folder with board.net and bom.csv)"
else
  echo "Real boards ($boards_dir):"
  for src in "${boards[@]}"; do
    real_board "$src"
  done
fi | tee -a "$out_dir/results.txt"

echo
echo "results: $out_dir/results.txt; logs: $log_dir"
[ "$verdicts" -eq 0 ] && [ "$failed_runs" -eq 0 ]
