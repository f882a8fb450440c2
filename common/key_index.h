#pragma once
// cKeyIndex answers cUnitList::SearchUnit(kw::KEY, key) for a whole unit list
// in constant time: each "KEY" text maps to the first unit holding it, and
// "NotHit" to the first unit without a "KEY" (that is what such a unit
// reads). Built once; it does not follow later changes to the list, and it
// holds views of the units' own "KEY" texts, so no unit of the list may
// change while the index lives (a new entry may move those texts).

#include <string_view>
#include <unordered_map>

#include "common/unit_list.h"

class cKeyIndex {
 public:
  explicit cKeyIndex(const cUnitList& units);

  // The first unit whose "KEY" reads `key`, or null.
  cUnit* Find(std::string_view key) const;

 private:
  std::unordered_map<std::string_view, cUnit*> first_;
};
