#pragma once
// The search modes of the path search. A mode decides which parts are
// searched, which of their member units a search starts from, what the
// condition unit of the end rules holds, and whether the found values are
// spread along the paths afterwards. The three search programs use "GND",
// "Pow" and "All"; "In", "Out", "InOut" and "NotHit" are searched the same
// way.

#include <string_view>

#include "common/unit.h"

struct cSearchMode {
  std::string_view sig;     // "SIG" of the condition
  std::string_view value;   // "VALUE" of the condition
  std::string_view iotype;  // "IOTYPE" of the condition; empty: none
  bool (*searches)(const cUnit& part);
  bool (*starts_from)(const cUnit& member);  // before the "SearchStatus" test
  bool spreads;

  // Sets the condition of this mode on `cond`: "RTYPE", "SIG", "VALUE" and,
  // where the mode has one, "IOTYPE", in this order.
  void FillCondition(cUnit& cond) const;
};

// "GND": from outputs found to carry power ("jSIG" "POW") at level "L".
extern const cSearchMode kModeGND;
// "Pow": from outputs found to carry power.
extern const cSearchMode kModePow;
// "All": from every member of every part but resistors, capacitors and
// inductors.
extern const cSearchMode kModeAll;
// "In", "Out", "InOut": from pins of that "IOTYPE" ("IO" for "InOut") of
// parts that are not open ("IMP" "0").
extern const cSearchMode kModeIn;
extern const cSearchMode kModeOut;
extern const cSearchMode kModeInOut;
// "NotHit": from pins without "IOTYPE" of parts of type IC or U.
extern const cSearchMode kModeNotHit;
