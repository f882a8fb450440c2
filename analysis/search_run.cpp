#include "analysis/search_run.h"

#include "common/keywords.h"
#include "common/unit.h"

cSearchRun::cSearchRun(cConList& cons, std::ostream& err) : cons_(cons), index_(cons), err_(err) {}

void cSearchRun::InitPassed() {
  if (!passed_initialized_) {
    cons_.InitAgain(kw::Passed, kw::PassedFalse);
    passed_initialized_ = true;
  } else {
    for (cUnit* u : passed_) {
      if (index_.Has(u)) u->SetData(kw::Passed, kw::PassedFalse);
    }
  }
  passed_.clear();
}

// A unit that already reads "True" is either listed already or stands on no
// connection, which no reset touches.
void cSearchRun::SetPassed(cUnit* u) {
  if (u->GetData(kw::Passed) == kw::PassedTrue) return;
  u->SetData(kw::Passed, kw::PassedTrue);
  passed_.push_back(u);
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
