# Prints the power verdicts that QM_PowerEval saved in a project: how many
# parts are OK, NG or have no power input ("stPOWLOGIC" of every part), the
# NG parts, and every power input pin whose level or voltage is not the
# expected one, with its verdict text.
#
#   awk -f examples/verdicts.awk PROJECT
#
# Reads the unit lines ("[UL_]"): one line per entry, items "NAME:VALUE,"
# ending in ";", the entries of a unit in a row under one "UnitNumber". A
# value holds no "," (the project file cannot hold one), but may hold ":".

function value_of(item) {
  return substr(item, index(item, ":") + 1)
}

# Takes in the unit that has just ended.
function finish_unit() {
  if (type == "Ref") {
    parts++
    verdict = (powlogic == "") ? "(none)" : powlogic
    count[verdict]++
    if (verdict == "NG") ng_parts = ng_parts "  " key "\n"
  } else if (type == "Pin" && powlogic ~ /\]:x /) {
    ng_pins = ng_pins sprintf("  %-14s %s\n", key, powlogic)
  }
  type = key = powlogic = ""
}

/^\[UL_\]/ {
  n = split(substr($0, 6), items, ",")
  unit = cat = val = ""
  for (i = 1; i < n; i++) {
    name = substr(items[i], 1, index(items[i], ":") - 1)
    if (name == "UnitNumber") unit = value_of(items[i])
    else if (name == "CAT") cat = value_of(items[i])
    else if (name == "VAL") val = value_of(items[i])
  }
  if (unit != current) {
    if (started) finish_unit()
    current = unit
    started = 1
  }
  if (cat == "TYPE") type = val
  else if (cat == "KEY") key = val
  else if (cat == "stPOWLOGIC") powlogic = val
}

END {
  if (started) finish_unit()
  if (count["(none)"] > 0 || parts == 0) {
    print "verdicts.awk: no power verdicts in " FILENAME " (has QM_PowerEval run?)" > "/dev/stderr"
    exit 1
  }
  printf "Power verdicts of %d parts (stPOWLOGIC):\n", parts
  printf "  OK  %4d  every power input has its expected level\n", count["OK"]
  printf "  NG  %4d  a power input has another level\n", count["NG"]
  printf "  NON %4d  no power input\n", count["NON"]
  if (ng_parts != "") printf "NG parts:\n%s", ng_parts
  if (ng_pins != "") printf "Power inputs not as expected:\n%s", ng_pins
}
