#include "common/key_index.h"

#include "common/keywords.h"
#include "common/unit.h"

cKeyIndex::cKeyIndex(const cUnitList& units) {
  first_.reserve(units.size());
  for (cUnit* u : units) {
    auto [it, added] = first_.try_emplace(u->GetData(kw::KEY), Hit{u, false});
    if (added) it->second.null_type = u->GetData(kw::TYPE) == kw::TypeNull;
  }
}

const cKeyIndex::Hit* cKeyIndex::Lookup(std::string_view key) const {
  auto it = first_.find(key);
  return it == first_.end() ? nullptr : &it->second;
}

cUnit* cKeyIndex::Find(std::string_view key) const {
  const Hit* hit = Lookup(key);
  return hit == nullptr ? nullptr : hit->unit;
}

cUnit* cKeyIndex::FindNotNull(std::string_view key) const {
  const Hit* hit = Lookup(key);
  return hit == nullptr || hit->null_type ? nullptr : hit->unit;
}
