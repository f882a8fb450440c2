#pragma once
// cKeyIndex answers cUnitList::SearchUnit(kw::KEY, key) for a whole unit list
// in constant time: each "KEY" text maps to the first unit holding it, and
// "NotHit" to the first unit without a "KEY" (that is what such a unit
// reads). Built once; it does not follow later changes to the list. The
// keys are filed in shards by their hash, each shard built on its own
// thread from the units in list order.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/unit_list.h"

class cKeyIndex {
 public:
  explicit cKeyIndex(const cUnitList& units);

  // The first unit whose "KEY" reads `key`, or null.
  cUnit* Find(std::string_view key) const;
  // Find, but null also when that unit's "TYPE" is "NULL" (a unit standing
  // for a miss). Answered from the index: path lists look up millions of
  // keys, and reading each unit's type again costs more than the lookup.
  cUnit* FindNotNull(std::string_view key) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  struct Hit {
    cUnit* unit;
    bool null_type;  // the unit's "TYPE" is "NULL"
  };
  using cShard = std::unordered_map<std::string, Hit, Hash, std::equal_to<>>;
  const Hit* Lookup(std::string_view key) const;
  size_t ShardOf(size_t hash) const { return hash % shards_.size(); }
  std::vector<cShard> shards_;
};
