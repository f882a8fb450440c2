#include "analysis/unit_traits.h"

namespace {

// Pin counts that let the walk pass a part; "NotHit" (none) does too.
bool PassablePinCount(std::string_view count) {
  return count == "0" || count == "1" || count == "2" || count == kw::NotHit;
}

cUnitTraits::cKind KindOf(std::string_view type) {
  if (type == kw::Ref) return cUnitTraits::cKind::kPart;
  return type == kw::Net ? cUnitTraits::cKind::kNet : cUnitTraits::cKind::kOther;
}

// Takes `val` into the traits when `cat` is one they hold.
void Take(cUnitTraits& t, std::string_view cat, const std::string& val) {
  if (cat == kw::TYPE) {
    t.kind = KindOf(val);
  } else if (cat == kw::RTYPE) {
    t.rtype = val;
  } else if (cat == kw::PinCount) {
    t.passable_pin_count = PassablePinCount(val);
  } else if (cat == kw::TermEach) {
    t.not_term = val == kw::NotTerm;
  } else if (cat == kw::R_TERMS) {
    t.non_connect = val == kw::NonConnect;
  } else if (cat == kw::KEY) {
    t.null_key = val == kw::TypeNull;
  } else if (cat == kw::IMP) {
    t.open = val == kImpOpen;
  }
}

}  // namespace

// One pass over the entries: a unit's categories are unique, and a missing
// one leaves its trait as "NotHit" reads.
cUnitTraits cUnitTraits::Of(const cUnit& u) {
  cUnitTraits t;
  for (const cInfo& info : u.entries()) Take(t, info.cat, info.val);
  return t;
}
