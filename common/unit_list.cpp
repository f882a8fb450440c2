/*
 * Linear search, appending and reversal for cUnitList; the list copies only unit pointers, never
 * the units.
 */
#include "common/unit_list.h"

#include <cassert>

#include "common/unit.h"

cUnit* cUnitList::SearchUnit(std::string_view cat, std::string_view val) const {
  for (cUnit* u : units_) {
    if (u->GetData(cat) == val) return u;
  }
  return nullptr;
}

void cUnitList::Add(cUnit* u) {
  assert(u != nullptr);
  units_.push_back(u);
}

void cUnitList::AddRange(const cUnitList& p) {
  units_.insert(units_.end(), p.units_.begin(), p.units_.end());
}

void cUnitList::RemoveLast() {
  if (!units_.empty()) units_.pop_back();
}

cUnitList CopyUAOrderReplace(const cUnitList& ua) {
  cUnitList reversed;
  reversed.Reserve(ua.size());
  // The test runs before the decrement, so the unsigned index walks from size-1 down to 0, and an
  // empty list adds nothing.
  for (size_t i = ua.size(); i-- > 0;) reversed.Add(ua[i]);
  return reversed;
}
