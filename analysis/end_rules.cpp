#include "analysis/end_rules.h"

#include <string>
#include <string_view>

#include "analysis/token_list.h"
#include "analysis/value_text.h"
#include "common/keywords.h"

namespace {

// The unit before the last of a path, or null for a path of one unit
// (which reads "NotHit" for every category).
cUnit* Previous(const cUnitList& path) {
  return path.size() >= 2 ? path[path.size() - 2] : nullptr;
}

void EndAt(cUnit* u, const std::string& reason, bool* end) {
  u->SetData(kw::PATHEND_TYPE, reason);
  *end = true;
}

// The pin-type rule: a part entered from a pin whose "IOTYPE" is one of the
// condition's list ends the path. Without a list (or a pin type) it ends
// nothing.
bool EntersByListedPinType(const cUnit* p, const cUnit& cond) {
  const std::string& io_list = cond.GetData(kw::IOTYPE);
  if (io_list.empty() || io_list == kw::NotHit) return false;
  const std::string& io = p ? p->GetData(kw::IOTYPE) : kw::NotHit;
  return !io.empty() && IsToken(io, io_list);
}

// The rules for a part `t` entered from `p`. Sets *not_term for a part that
// ends a path without recording it.
bool PartRules(cUnit* t, const cUnitTraits& tt, bool passed, const cUnit* p, const cUnit& cond,
               bool* not_term) {
  bool end = false;
  if (IsToken(tt.rtype, cond.GetData(kw::RTYPE))) EndAt(t, kw::ET_RType, &end);
  if (!tt.passable_pin_count) EndAt(t, kw::ET_Pins2Over, &end);
  if (EntersByListedPinType(p, cond)) EndAt(t, kw::ET_IOType, &end);
  *not_term = tt.not_term;
  return end || passed;
}

// The resistor rule for a net entered from the pin `p` of a resistor.
void ResistorRule(cUnit* p, const cUnit& cond, std::ostream& err, bool* end) {
  const std::string& value = cond.GetData(kw::VALUE);
  if (value.empty() || value == kw::NotHit) return;
  const std::string threshold = value.substr(1);
  const int r = StringNumCompare(threshold, p->GetData(kw::VALUE), err);
  if (value[0] == 'U' && r >= 0) EndAt(p, kw::ET_RegUpOverVal, end);
  if (value[0] == 'L' && r < 0) EndAt(p, kw::ET_RegDownUnderVal, end);
}

// The rules for a net `t` entered from `p`, the last of `n` units.
bool NetRules(cUnit* t, const cUnitTraits& tt, bool passed, cUnit* p, const cUnitTraits& pt,
              size_t n, const cUnit& cond, std::ostream& err) {
  bool end = false;
  if (IsToken(t->GetData(kw::jSIG), cond.GetData(kw::SIG))) EndAt(t, kw::ET_SigType, &end);
  if (tt.non_connect) EndAt(t, kw::ET_NonConnect, &end);
  if (passed) EndAt(t, kw::ET_Passed, &end);
  if (n <= 3) return end;  // the first net: its pin is the start pin
  if (pt.open) EndAt(p, kw::ET_ImpOpen, &end);
  if (pt.rtype == kw::C) EndAt(p, kw::ET_RTypeC, &end);
  if (pt.rtype == kw::R) ResistorRule(p, cond, err, &end);
  return end;
}

// Whether the path has turned back from its start pin into its own part.
bool TurnsBack(const cUnitList& path) {
  const size_t n = path.size();
  return n >= 2 && path[n - 1] == path[0] && path[n - 2] == path[1];
}

}  // namespace

cPathEnd ApplyEndRules(const cUnitList& path, const cUnit& cond, std::ostream& err) {
  const cUnit* t = path.back();
  const cUnit* p = Previous(path);
  return ApplyEndRules(path, cUnitTraits::Of(*t), t->GetData(kw::Passed) == kw::PassedTrue,
                       p ? cUnitTraits::Of(*p) : cUnitTraits{}, cond, err);
}

cPathEnd ApplyEndRules(const cUnitList& path, const cUnitTraits& last, bool last_passed,
                       const cUnitTraits& before, const cUnit& cond, std::ostream& err) {
  cUnit* t = path.back();
  cUnit* p = Previous(path);
  bool not_term = false;
  bool end = false;
  if (last.kind == cUnitTraits::cKind::kPart) {
    end = PartRules(t, last, last_passed, p, cond, &not_term);
  }
  if (last.kind == cUnitTraits::cKind::kNet) {
    end = NetRules(t, last, last_passed, p, before, path.size(), cond, err) || last.null_key;
  }
  if (!end) return {};
  return {true, !not_term && !TurnsBack(path)};
}
