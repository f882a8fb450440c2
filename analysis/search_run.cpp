/*
 * Holds the state of one search program for the walker: the connection index, traits read once per
 * slot, and the "Passed" and crossed marks kept in arrays. Each reset clears only the entries
 * recorded since the last one. Finish writes the final marks back to the units and connections.
 */
#include "analysis/search_run.h"

#include "common/keywords.h"
#include "common/unit.h"

cSearchRun::cSearchRun(cConList& cons, std::ostream& err)
    : cons_(cons),
      index_(cons),
      err_(err),
      traits_(index_.slots()),
      traits_read_(index_.slots(), 0),
      passed_set_(index_.slots(), 0),
      crossed_flag_(cons.size(), 0) {}

const cUnitTraits& cSearchRun::Traits(uint32_t slot) {
  // Traits are read on first request only, so later changes to the unit are not seen.
  if (!traits_read_[slot]) {
    traits_[slot] = cUnitTraits::Of(*index_.UnitOf(slot));
    traits_read_[slot] = 1;
  }
  return traits_[slot];
}

cUnitTraits cSearchRun::TraitsOf(uint32_t slot, const cUnit& u) {
  return slot == cConIndex::kNoSlot ? cUnitTraits::Of(u) : Traits(slot);
}

// After the first reset every unit on a connection holds "Passed" "False",
// so later resets and settings change only the arrays.
void cSearchRun::InitPassed() {
  if (!passed_initialized_) {
    cons_.InitAgain(kw::Passed, kw::PassedFalse);
    passed_initialized_ = true;
  }
  // Clears only the slots set since the last reset, so the cost follows the number of marks rather
  // than the number of slots.
  for (uint32_t slot : passed_) passed_set_[slot] = 0;
  passed_.clear();
}

void cSearchRun::SetPassed(cUnit* u, uint32_t slot) {
  // Units without a slot, and all units before the first reset, carry the mark on the unit itself,
  // and Passed reads it from there.
  if (slot == cConIndex::kNoSlot || !passed_initialized_) {
    u->SetData(kw::Passed, kw::PassedTrue);
    return;
  }
  if (passed_set_[slot]) return;
  passed_set_[slot] = 1;
  passed_.push_back(slot);
}

bool cSearchRun::Passed(uint32_t slot, const cUnit& u) const {
  if (slot == cConIndex::kNoSlot || !passed_initialized_) {
    return u.GetData(kw::Passed) == kw::PassedTrue;
  }
  return passed_set_[slot];
}

void cSearchRun::ClearAgain() {
  if (!again_cleared_) {
    // The connections' "again" flags are cleared only once; after that, crossed_ tracks which
    // connections are set.
    cons_.ClearAgain();
    again_cleared_ = true;
  }
  for (uint32_t k : crossed_) crossed_flag_[k] = 0;
  crossed_.clear();
}

void cSearchRun::Cross(uint32_t k) {
  crossed_flag_[k] = 1;
  crossed_.push_back(k);
}

void cSearchRun::Finish() {
  // Only the marks of the last search are written back. SearchPaths skips this step when a
  // cOutOfMemory leaves the search.
  for (uint32_t slot : passed_) index_.UnitOf(slot)->SetData(kw::Passed, kw::PassedTrue);
  for (uint32_t k : crossed_) cons_[k].again = true;
}
