#include "common/key_index.h"

#include <algorithm>
#include <utility>

#include "common/keywords.h"
#include "common/parallel.h"
#include "common/unit.h"

namespace {

constexpr size_t kMinPieceUnits = 1 << 14;

}  // namespace

// First the keys and their hashes are read in pieces of the list, then each
// shard takes its keys in list order, so the first unit of a key wins as in
// one pass.
cKeyIndex::cKeyIndex(const cUnitList& units)
    : shards_(std::min(WorkerCount(), PieceCount(units.size(), kMinPieceUnits))) {
  std::vector<std::pair<size_t, std::string_view>> keys(units.size());
  ParallelForRanges(units.size(), kMinPieceUnits, [&](cRange r) {
    for (size_t i = r.begin; i < r.end; ++i) {
      const std::string& key = units[i]->GetData(kw::KEY);
      keys[i] = {Hash()(key), key};
    }
  });
  ParallelFor(shards_.size(), [&](size_t s) {
    cShard& shard = shards_[s];
    shard.reserve(units.size() / shards_.size() + 1);
    for (size_t i = 0; i < units.size(); ++i) {
      if (ShardOf(keys[i].first) != s) continue;
      auto [it, added] = shard.try_emplace(std::string(keys[i].second), Hit{units[i], false});
      if (added) it->second.null_type = units[i]->GetData(kw::TYPE) == kw::TypeNull;
    }
  });
}

const cKeyIndex::Hit* cKeyIndex::Lookup(std::string_view key) const {
  const cShard& shard = shards_[ShardOf(Hash()(key))];
  auto it = shard.find(key);
  return it == shard.end() ? nullptr : &it->second;
}

cUnit* cKeyIndex::Find(std::string_view key) const {
  const Hit* hit = Lookup(key);
  return hit == nullptr ? nullptr : hit->unit;
}

cUnit* cKeyIndex::FindNotNull(std::string_view key) const {
  const Hit* hit = Lookup(key);
  return hit == nullptr || hit->null_type ? nullptr : hit->unit;
}
