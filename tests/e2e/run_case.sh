#!/usr/bin/env bash
# Runs one end-to-end case: the programs of build/bin on the case's input
# files in a fresh folder, then compares standard output, standard error, the
# exit code and every expected file byte for byte.
#
# A case folder holds:
#   cmd              the command lines to run, one per line, in the work
#                    folder (program names are looked up in BIN_DIR); an
#                    environment assignment may prefix a command
#   input/           files copied into the work folder first (optional)
#   expected/        files that must exist afterwards with these bytes
#   expected.stdout  standard output of all commands (optional: empty)
#   expected.stderr  standard error of all commands (optional: empty)
#   expected.exit    the exit code of each command, one per line in the
#                    order of cmd (optional: every command exits 0)
#   absent           files that must not exist afterwards, one per line; a
#                    line may be a pattern ('.qm-*')
set -u
bin_dir=$1
case_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$case_dir/input" ] && cp -R "$case_dir/input/." "$work/"

status=0
(
  cd "$work" || exit 99
  export PATH="$bin_dir:$PATH"
  : >"$work/.exit"
  while IFS= read -r line || [ -n "$line" ]; do
    [ -z "$line" ] && continue
    eval "$line" >>"$work/.stdout" 2>>"$work/.stderr"
    echo "$?" >>"$work/.exit"
  done <"$case_dir/cmd"
)

fail() { echo "FAIL: $*"; status=1; }
expect_same() {  # expected-file actual-file label
  if ! cmp -s "$1" "$2"; then
    fail "$3 differs"
    diff -u "$1" "$2" | head -40
  fi
}

empty=$(mktemp)
for stream in stdout stderr; do
  want="$case_dir/expected.$stream"
  [ -f "$want" ] || want=$empty
  expect_same "$want" "$work/.$stream" "$stream"
done
mapfile -t commands < <(grep -v '^$' "$case_dir/cmd")
mapfile -t got_exits <"$work/.exit"
want_exits=()  # without expected.exit every command must exit with 0
if [ -f "$case_dir/expected.exit" ]; then
  mapfile -t want_exits <"$case_dir/expected.exit"
  [ ${#want_exits[@]} -eq ${#commands[@]} ] ||
    fail "expected.exit names ${#want_exits[@]} exit codes for ${#commands[@]} commands"
fi
for i in "${!commands[@]}"; do
  [ "${got_exits[$i]:-none}" = "${want_exits[$i]:-0}" ] ||
    fail "exit code ${got_exits[$i]:-none}, expected ${want_exits[$i]:-0}: ${commands[$i]}"
done
if [ -d "$case_dir/expected" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/expected/"}
    if [ -f "$work/$rel" ]; then
      expect_same "$f" "$work/$rel" "$rel"
    else
      fail "$rel was not written"
    fi
  done < <(find "$case_dir/expected" -type f -print0)
fi
if [ -f "$case_dir/absent" ]; then
  shopt -s nullglob dotglob
  while IFS= read -r rel; do
    [ -z "$rel" ] && continue
    for f in "$work"/$rel; do
      [ -e "$f" ] && fail "${f#"$work/"} exists but should not"
    done
  done <"$case_dir/absent"
fi
rm -f "$empty"
exit $status
