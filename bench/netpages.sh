# The net page writer's part of bench/run.sh (--netpages), sourced by it
# after its build and with its measuring helpers.
#
# For N and 2N pins: the generated board goes through the whole chain before
# the page writer (every program of it that builds; the tagged file is the
# generator's design.txt), then QM_NetPages writes its pages. While the path
# searches are not built, the paths come from the generator (board_paths.prj)
# and the chain starts there. Measured:
#   np_roundtrip  QM_PathReduce on the page writer's input (load and save)
#   np_cat        cat of as many bytes as the page writer writes, into one file
#   netpages      QM_NetPages into an empty folder
#   netpages_over QM_NetPages into the folder of the run before: each page
#                 is written to a new file renamed over the old page
#                 (reported, no target)
# Before each run of np_cat and netpages the output is removed, and before
# every run of the page writer the disk is synced (untimed), so every run
# writes onto a quiet disk.
# Targets: netpages within 3x (np_roundtrip + np_cat) at each size, and its
# time per byte written at 2N within 1.2x that at N.

searches=(QM_TraceGnd QM_TraceVcc QM_TraceSig)

# The chain up to the page writer's input, in DIR: chain.prj.
run_chain() {  # dir
  local d=$1 from=board_paths.prj prog args
  if [ -n "${have[QM_TraceGnd]:-}${have[QM_TraceVcc]:-}${have[QM_TraceSig]:-}" ]; then
    from=board.prj
  fi
  cp "$d/$from" "$d/chain.prj"
  for prog in QM_BomToUnits QM_ExtToUnits QM_ExtToCons "${searches[@]}" QM_PathReduce \
              QM_PowerEval; do
    [ $prog = QM_PathReduce ] || [ -n "${have[$prog]:-}" ] || continue
    case $prog in
      QM_BomToUnits) args=(bom.csv "$prefix" "$bom_columns") ;;
      QM_ExtToUnits | QM_ExtToCons) args=(design.txt) ;;
      *) args=() ;;
    esac
    (cd "$d" && "$bin/$prog" chain.prj chain.prj "${args[@]}" >/dev/null 2>>"$log_dir/stderr.log") ||
      { echo "   $prog failed in the chain (see $log_dir/stderr.log)"; return 1; }
    echo "   chain: $prog"
  done
}

bytes_written() {  # dir: the pages and the project the page writer wrote
  local d=$1
  echo $(( $(cat "$d"/pages/* | wc -c) + $(file_size "$d/np.prj") ))
}

netpages_size() {  # pins paths
  local s=$1 d
  d=$(data_dir "$s")
  generate "$s" "$2" "$d"
  echo "== $s pins: $(cat "$d/gen.txt")"
  run_chain "$d" || return 1
  prepare="rm -rf pages np.prj; mkdir pages; sync"
  measure "netpages@$s" "$d" "$bin/QM_NetPages" chain.prj np.prj pages/
  [ "${wall[netpages@$s]}" = ERR ] && return 1
  prepare="rm -f np.prj; sync"
  measure "netpages_over@$s" "$d" "$bin/QM_NetPages" chain.prj np.prj pages/
  prepare=""
  written[$s]=$(bytes_written "$d")
  pages[$s]=$(ls "$d/pages" | wc -l)
  cat "$d"/pages/* "$d/np.prj" >"$d/all.bytes"
  prepare="rm -f copy.bytes; sync"
  measure "np_cat@$s" "$d" sh -c 'cat all.bytes >copy.bytes'
  prepare=""
  measure "np_roundtrip@$s" "$d" "$bin/QM_PathReduce" chain.prj rt.prj
  rm -f "$d/all.bytes" "$d/copy.bytes" "$d/rt.prj"
}

data_dir() { echo "$out_dir/netpages-$1"; }
declare -A written=() pages=()
if [ -z "${have[QM_NetPages]:-}" ]; then
  echo "QM_NetPages is not built (see $log_dir/build-QM_NetPages.log)"
  exit 1
fi
missing=""
for prog in "${searches[@]}" QM_PowerEval; do
  [ -n "${have[$prog]:-}" ] || missing+=" $prog"
done
[ -n "$missing" ] && echo "note: not built yet:$missing; the chain skips them" \
  "(paths from the generator while the path searches are missing)"

size_n=$pins
size_2n=$((2 * pins))
netpages_size "$size_n" "$paths" && netpages_size "$size_2n" $((2 * paths)) || exit 1

per_byte() {  # size: seconds per byte written
  awk -v t="${wall[netpages@$1]}" -v b="${written[$1]}" 'BEGIN {printf "%.6e", t / b}'
}
{
  echo
  echo "Results (--netpages): N = $size_n pins, 2N = $size_2n pins, median of $runs runs," \
       "$(nproc) cores"
  printf '%-14s %10s %10s %10s %10s\n' measurement "N s" "N MB" "2N s" "2N MB"
  for r in netpages netpages_over np_roundtrip np_cat; do
    printf '%-14s %10s %10s %10s %10s\n' "$r" "$(fmt_s "${wall[$r@$size_n]}")" \
      "$(fmt_mb "${rss[$r@$size_n]}")" "$(fmt_s "${wall[$r@$size_2n]}")" \
      "$(fmt_mb "${rss[$r@$size_2n]}")"
  done
  for s in $size_n $size_2n; do
    echo "$s pins: ${pages[$s]} pages, $(fmt_mb $((written[$s] / 1024))) MB written," \
         "$(per_byte "$s") s per byte"
  done
  echo
  echo "Targets:"
  for s in $size_n $size_2n; do
    base=$(awk -v a="${wall[np_roundtrip@$s]}" -v b="${wall[np_cat@$s]}" 'BEGIN {print a + b}')
    check "QM_NetPages / (round trip + cat of its bytes) at $s pins" \
      "$(ratio "${wall[netpages@$s]}" "$base")" 3
  done
  check "QM_NetPages: time per byte at 2N / at N" \
    "$(ratio "$(per_byte "$size_2n")" "$(per_byte "$size_n")")" 1.2
} | tee "$out_dir/results-netpages.txt"
echo "results: $out_dir/results-netpages.txt; logs: $log_dir"
! grep -q '^FAIL' "$out_dir/results-netpages.txt" && [ "$failed_runs" -eq 0 ]
