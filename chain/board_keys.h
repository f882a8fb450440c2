#pragma once
// The "KEY"s of a board's units, for asking whether a key field of a tagged
// record names a unit of the board, compared as QM_ExtToUnits' merge
// compares it (unit_match.h). The units must outlive the object and keep
// their keys.

#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/unit.h"
#include "common/unit_list.h"

class cBoardKeys {
 public:
  // Indexes `units` in time O(n log n).
  explicit cBoardKeys(const cUnitList& units);
  cBoardKeys(const cBoardKeys&) = delete;
  cBoardKeys& operator=(const cBoardKeys&) = delete;

  // Whether the key field `entry` (its category "KEY") holds for some unit:
  // its value equals the unit's "KEY" byte for byte, or, tagged "<AST>" or
  // "<NAST>", matches it as that pattern. An untagged key is one lookup; a
  // pattern tries, until the first that it matches, only the units whose
  // keys begin with its text before the first "*".
  bool Meets(const cInfo& entry) const;

  // The first unit's "KEY" in list order, for an example; "" without one.
  std::string_view FirstKey() const { return first_; }

 private:
  std::unordered_set<std::string_view> keys_;  // views into the units' keys
  std::vector<const cUnit*> by_key_;           // sorted by "KEY"
  std::string_view first_;
};
