#!/usr/bin/env bash
# Proves the browser check. The hand-made pages in fixture/good
# (branching rows, tall symbols, end icons, a net name that holds markup)
# pass, with a screenshot; the page in fixture/bad (its name not escaped, an
# icon beside the folder, a missing icon) fails with one message per fault,
# and so does a page that cannot load, placed before it, without spilling
# over into it.
# The pages that QM_NetPages writes for a board with a Latin-1 net name (the
# end-to-end case netpages_latin1_names holds them) pass; the same pages as
# such names used to be written, the raw byte in the file name and in the
# links, fail: each page loads, but a link read as UTF-8 cannot name its file.
# All get the example's style sheet and icons, as real page folders do.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
assets=$here/../../examples/netpages/add_page_assets.py
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$here/fixture/good" "$here/fixture/bad" "$tmp/"
latin1=$here/../e2e/cases/netpages_latin1_names/expected/pages
cp -r "$latin1" "$tmp/latin1"
cp -r "$latin1" "$tmp/rawnames"
escaped=EachDevice_基板.V_xB5IN_2.html
raw=$(printf 'EachDevice_基板.V\xb5IN.html')
mv "$tmp/rawnames/$escaped" "$tmp/rawnames/$raw"
ln -s nowhere.html "$tmp/bad/EachDevice_DEMO.ABSENT.html"
LC_ALL=C sed -i "s/${escaped//./\\.}/$raw/g" "$tmp/rawnames"/*.html
for folder in "$tmp/good" "$tmp/bad" "$tmp/latin1" "$tmp/rawnames" "$tmp"; do  # $tmp: icons beside the bad folder
  python3 "$assets" "$folder"
done
failed=0
check() {  # check NAME EXPECTED_EXIT [SCREENSHOT]: runs the check in $tmp, compares
  local name=$1 expected_exit=$2 code=0
  (cd "$tmp" && bash "$here/run.sh" "$name" ${3:+"$3"} >"$name.out" 2>"$name.err") || code=$?
  if [ "$code" != "$expected_exit" ]; then
    echo "selftest: $name: exit code $code, expected $expected_exit" >&2
    cat "$tmp/$name.err" >&2
    failed=1
  fi
}
same() {  # same EXPECTED_FILE ACTUAL_FILE
  if ! diff -u "$1" "$2" >&2; then
    echo "selftest: $2 differs from $1" >&2
    failed=1
  fi
}
check good 0 shot.png
same "$here/fixture/good.out" "$tmp/good.out"
same /dev/null "$tmp/good.err"
if [ "$(head -c 8 "$tmp/shot.png" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
  echo "selftest: no PNG screenshot" >&2
  failed=1
fi
check bad 1
sed -i "s|$(cd "$tmp" && pwd -P)|TMP|g" "$tmp/bad.err"
same "$here/fixture/bad.err" "$tmp/bad.err"
check latin1 0
same "$here/fixture/latin1.out" "$tmp/latin1.out"
same /dev/null "$tmp/latin1.err"
check rawnames 1
same "$here/fixture/rawnames.err" "$tmp/rawnames.err"
[ $failed = 0 ] &&
  echo "browser selftest: the good pages pass, the bad pages fail as expected"
exit $failed
