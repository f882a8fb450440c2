#!/usr/bin/env bash
# Collects the seed inputs of the fuzz targets into OUT_DIR/TARGET/: the
# files of the end-to-end cases, the demo board and the texts in
# fuzz/seeds/, each in the form its target reads (see fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: fuzz/collect_seeds.sh OUT_DIR}
rm -rf "$out"
mkdir -p "$out"/{project,netlist,table,tagged}

# The byte of the number $1 (its low eight bits).
byte() { printf "\\$(printf '%03o' $(($1 & 255)))"; }

# The six numbers of the QM_BomToUnits line in the command file $1, or the
# demo board's.
bom_numbers() {
  local numbers
  numbers=$(sed -n 's/.*QM_BomToUnits.*"\(-\{0,1\}[0-9]\{1,3\}\( -\{0,1\}[0-9]\{1,3\}\)\{5\}\)"$/\1/p' \
    "$1" 2>/dev/null | head -1)
  echo "${numbers:-1 0 1 2 3 4}"
}

# The library pass phrase that the command file $1 sets, or the default.
pass_phrase() {
  local phrase
  phrase=$(sed -n 's/.*QUILLMARK_LIBRARY_PASSPHRASE=\([a-z]\{4\}\) .*/\1/p' "$1" 2>/dev/null |
    head -1)
  echo "${phrase:-quil}"
}

# Adds the file $1 (from the case or folder $2, whose command file is $3).
add_seed() {
  local file=$1 name
  name="$(basename "$2")-$(basename "$file")"
  case "$file" in
    *.prj) cp "$file" "$out/project/$name" ;;
    *.net) cp "$file" "$out/netlist/$name" ;;
    *.csv)
      {
        for n in $(bom_numbers "$3"); do byte "$n"; done
        cat "$file"
      } >"$out/table/$name"
      ;;
    *.qmxlib)
      {
        byte 1
        PHRASE=$(pass_phrase "$3") perl -0777 -pe \
          '$k = $ENV{PHRASE}; $_ ^= substr($k x (length($_) / 4 + 1), 0, length($_))' "$file"
      } >"$out/tagged/$name"
      ;;
    *.qmx | *.txt) { byte 0 && cat "$file"; } >"$out/tagged/$name" ;;
  esac
}

for case_dir in tests/e2e/cases/*/; do
  for file in "$case_dir"input/* "$case_dir"expected/*; do
    [ -f "$file" ] && add_seed "$file" "$case_dir" "$case_dir/cmd"
  done
done
for file in examples/demo-board/*; do
  add_seed "$file" examples/demo-board examples/run.sh
done
for target in project netlist table tagged; do
  for file in fuzz/seeds/"$target"/*; do
    [ -f "$file" ] && cp "$file" "$out/$target/seed-$(basename "$file")"
  done
done
echo "seeds: $(find "$out" -type f | wc -l) files in $out"
