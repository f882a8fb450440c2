#include "analysis/search_run.h"

#include "common/keywords.h"
#include "common/unit.h"

cSearchRun::cSearchRun(cConList& cons, std::ostream& err)
    : cons_(cons),
      index_(cons),
      err_(err),
      traits_(index_.slots()),
      traits_read_(index_.slots(), 0),
      passed_set_(index_.slots(), 0) {}

const cUnitTraits& cSearchRun::Traits(uint32_t slot) {
  if (!traits_read_[slot]) {
    traits_[slot] = cUnitTraits::Of(*index_.UnitOf(slot));
    traits_read_[slot] = 1;
  }
  return traits_[slot];
}

void cSearchRun::InitPassed() {
  if (!passed_initialized_) {
    cons_.InitAgain(kw::Passed, kw::PassedFalse);
    passed_initialized_ = true;
  } else {
    for (uint32_t slot : passed_) index_.UnitOf(slot)->SetData(kw::Passed, kw::PassedFalse);
  }
  for (uint32_t slot : passed_) passed_set_[slot] = 0;
  passed_.clear();
}

// Setting a unit "True" again within a search changes nothing, so each unit
// is set and listed once.
void cSearchRun::SetPassed(cUnit* u, uint32_t slot) {
  if (slot != cConIndex::kNoSlot) {
    if (passed_set_[slot]) return;
    passed_set_[slot] = 1;
    passed_.push_back(slot);
  }
  u->SetData(kw::Passed, kw::PassedTrue);
}

void cSearchRun::ClearAgain() {
  if (!again_cleared_) {
    cons_.ClearAgain();
    again_cleared_ = true;
  } else {
    for (uint32_t k : crossed_) cons_[k].again = false;
  }
  crossed_.clear();
}

void cSearchRun::Cross(uint32_t k) {
  cons_[k].again = true;
  crossed_.push_back(k);
}
