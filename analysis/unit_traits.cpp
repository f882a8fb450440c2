#include "analysis/unit_traits.h"

namespace {

const std::string kImpOpen = "0";

// Pin counts that let the walk pass a part; "NotHit" (none) does too.
bool PassablePinCount(std::string_view count) {
  return count == "0" || count == "1" || count == "2" || count == kw::NotHit;
}

cUnitTraits::cKind KindOf(const std::string& type) {
  if (type == kw::Ref) return cUnitTraits::cKind::kPart;
  return type == kw::Net ? cUnitTraits::cKind::kNet : cUnitTraits::cKind::kOther;
}

}  // namespace

cUnitTraits cUnitTraits::Of(const cUnit& u) {
  cUnitTraits t;
  t.kind = KindOf(u.GetData(kw::TYPE));
  t.rtype = u.GetData(kw::RTYPE);
  t.passable_pin_count = PassablePinCount(u.GetData(kw::PinCount));
  t.not_term = u.GetData(kw::TermEach) == kw::NotTerm;
  t.non_connect = u.GetData(kw::R_TERMS) == kw::NonConnect;
  t.null_key = u.GetData(kw::KEY) == kw::TypeNull;
  t.open = u.GetData(kw::IMP) == kImpOpen;
  return t;
}
