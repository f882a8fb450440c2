#!/usr/bin/env bash
# Peak memory of the check of an old output that is no project: a program is
# given a file of one long line (1 GiB, no line feed) and a sparse file of
# 6 GiB at its output's name, refuses each ("not a project file: not
# replaced") and must stay under LIMIT_MB of resident memory whatever the
# file's size, since it keeps only the start of each line.
#
#   bench/old_output.sh BIN_DIR [LIMIT_MB]   (default 8)
#
# Needs GNU time (/usr/bin/time) and about 7 GiB of free address in the
# work folder's file system for the sparse files (no disk space: they have
# no blocks). Prints the peak of each and PASS or FAIL; exit code 1 when one
# fails. Not a test: the reads of 7 GiB take a while.
set -euo pipefail
bin=$(cd "${1:?usage: bench/old_output.sh BIN_DIR [LIMIT_MB]}" && pwd)
limit_mb=${2:-8}
[ -x /usr/bin/time ] || { echo "needs GNU time (apt-get install time)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '\n' >in.qmp
status=0
for size in 1G 6G; do
  rm -f old.qmp
  truncate -s "$size" old.qmp
  code=0
  /usr/bin/time -f %M -o peak "$bin/QM_TraceGnd" in.qmp old.qmp >/dev/null 2>err || code=$?
  grep -q 'not a project file: not replaced' err || { echo "FAIL $size: $(cat err)"; status=1; }
  kb=$(tail -1 peak)
  verdict=$(awk -v kb="$kb" -v l="$limit_mb" 'BEGIN {print (kb <= l * 1024) ? "PASS" : "FAIL"}')
  [ "$verdict" = PASS ] || status=1
  printf '%s old output of %s (exit %s): peak %s KB (limit %s MB)\n' "$verdict" "$size" "$code" \
    "$kb" "$limit_mb"
done
exit $status
