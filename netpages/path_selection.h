#pragma once
// Selecting the paths through a net and cutting each at the net into rows
// that start there: a path [A, B, N, C, D] through net N gives the rows
// [N, B, A] (its part before the net, reversed) and [N, C, D] (its part
// after the net), in this order. Rows share the project's units.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/ul_list.h"
#include "common/unit_list.h"

class cUnit;

// The paths of a path list by the "KEY" texts their units hold: for each key
// the indexes of the paths holding it, in list order, each path once. The
// keys are views of the units' "KEY" values, so the units must not change
// while the index is used.
class cPathsByKey {
 public:
  explicit cPathsByKey(const cULList& paths);
  // The paths holding `key`, in list order (empty when none does).
  const std::vector<uint32_t>& PathsHolding(std::string_view key) const;

 private:
  std::unordered_map<std::string_view, std::vector<uint32_t>> by_key_;
  std::vector<uint32_t> none_;
};

// The rows through `net`: for every path, in list order, that holds a unit
// whose "KEY" equals the net's, the part before its first such unit
// (reversed, Reverse) and the part from it on, each only when it holds more
// than the net itself.
cULList Add_PathList2Object(const cUnit& net, const cULList& paths);
// The same over only the paths `candidates` (indexes into `paths`, in list
// order), which must include every path that holds the net's "KEY".
cULList Add_PathList2Object(const cUnit& net, const cULList& paths,
                            const std::vector<uint32_t>& candidates);

// `list` from its last unit backwards, up to (not including) the first unit
// met that has no "KEY".
cUnitList Reverse(const cUnitList& list);
