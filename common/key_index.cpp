#include "common/key_index.h"

#include "common/keywords.h"
#include "common/unit.h"

cKeyIndex::cKeyIndex(const cUnitList& units) {
  first_.reserve(units.size());
  for (cUnit* u : units) first_.try_emplace(u->GetData(kw::KEY), u);
}

cUnit* cKeyIndex::Find(std::string_view key) const {
  auto it = first_.find(key);
  return it == first_.end() ? nullptr : it->second;
}
