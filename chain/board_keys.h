#pragma once
// The "KEY"s of a board's units, for asking whether a key field of a tagged
// record names a unit of the board, compared as QM_ExtToUnits' merge
// compares it (unit_match.h). The units must outlive the object and keep
// their keys.

#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/unit.h"
#include "common/unit_list.h"

class cBoardKeys {
 public:
  // Indexes `units` in time O(n log n).
  explicit cBoardKeys(const cUnitList& units);
  cBoardKeys(const cBoardKeys&) = delete;
  cBoardKeys& operator=(const cBoardKeys&) = delete;

  // Whether one of the key fields `keys` (their category "KEY") holds for
  // some unit: its value equals the unit's "KEY" byte for byte, or, tagged
  // "<AST>" or "<NAST>", matches it as that pattern. Untagged keys are tried
  // first, each one lookup. A pattern is tried once, however often it
  // recurs, and, until its first match, only on the units whose keys begin
  // with its text before the first "*", or, for "<AST>", end with its text
  // after the last "*", whichever are fewer: so a key prefix that the
  // board's keys lack costs a few lookups per pattern, not a pass over the
  // board. Only a pattern with "*" at both ends and no match passes over it.
  bool MeetsAny(const std::vector<const cInfo*>& keys) const;

  // The first unit's "KEY" in list order, for an example; "" without one.
  std::string_view FirstKey() const { return first_; }

 private:
  bool Meets(const cInfo& entry) const;

  using cUnitIt = std::vector<const cUnit*>::const_iterator;
  using cByEnd = std::vector<std::pair<std::string, const cUnit*>>;

  std::pair<cUnitIt, cUnitIt> Beginning(std::string_view start) const;
  std::pair<cByEnd::const_iterator, cByEnd::const_iterator> Ending(std::string_view end) const;

  std::unordered_set<std::string_view> keys_;  // views into the units' keys
  std::vector<const cUnit*> by_key_;           // sorted by "KEY"
  cByEnd by_end_;                              // sorted by the reversed "KEY"
  std::string_view first_;
};
