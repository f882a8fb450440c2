#include "analysis/end_rules.h"

#include <string>
#include <string_view>

#include "analysis/token_list.h"
#include "analysis/value_text.h"
#include "common/keywords.h"

namespace {

const std::string kImpOpen = "0";

// Pin counts that let the walk pass a part; "NotHit" (none) does too.
bool PassablePinCount(std::string_view count) {
  return count == "0" || count == "1" || count == "2" || count == kw::NotHit;
}

// The unit before the last of a path, or null for a path of one unit
// (which reads "NotHit" for every category).
cUnit* Previous(const cUnitList& path) {
  return path.size() >= 2 ? path[path.size() - 2] : nullptr;
}

const std::string& Read(const cUnit* u, std::string_view cat) {
  return u ? u->GetData(cat) : kw::NotHit;
}

void EndAt(cUnit* u, const std::string& reason, bool* end) {
  u->SetData(kw::PATHEND_TYPE, reason);
  *end = true;
}

// The rules for a part `t` entered from `p`. Sets *not_term for a part that
// ends a path without recording it.
bool PartRules(cUnit* t, const cUnit* p, const cUnit& cond, bool* not_term) {
  bool end = false;
  if (IsToken(t->GetData(kw::RTYPE), cond.GetData(kw::RTYPE))) EndAt(t, kw::ET_RType, &end);
  if (!PassablePinCount(t->GetData(kw::PinCount))) EndAt(t, kw::ET_Pins2Over, &end);
  const std::string& io = Read(p, kw::IOTYPE);
  const std::string& io_list = cond.GetData(kw::IOTYPE);
  if (!io.empty() && !io_list.empty() && IsToken(io, io_list)) EndAt(t, kw::ET_IOType, &end);
  *not_term = t->GetData(kw::TermEach) == kw::NotTerm;
  if (t->GetData(kw::Passed) == kw::PassedTrue) end = true;
  return end;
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
bool NetRules(cUnit* t, cUnit* p, size_t n, const cUnit& cond, std::ostream& err) {
  bool end = false;
  if (IsToken(t->GetData(kw::jSIG), cond.GetData(kw::SIG))) EndAt(t, kw::ET_SigType, &end);
  if (t->GetData(kw::R_TERMS) == kw::NonConnect) EndAt(t, kw::ET_NonConnect, &end);
  if (t->GetData(kw::Passed) == kw::PassedTrue) EndAt(t, kw::ET_Passed, &end);
  if (n <= 3) return end;  // the first net: its pin is the start pin
  if (p->GetData(kw::IMP) == kImpOpen) EndAt(p, kw::ET_ImpOpen, &end);
  if (p->GetData(kw::RTYPE) == kw::C) EndAt(p, kw::ET_RTypeC, &end);
  if (p->GetData(kw::RTYPE) == kw::R) ResistorRule(p, cond, err, &end);
  return end;
}

// Whether the path has turned back from its start pin into its own part.
bool TurnsBack(const cUnitList& path) {
  const size_t n = path.size();
  return n >= 2 && path[n - 1] == path[0] && path[n - 2] == path[1];
}

}  // namespace

cPathEnd ApplyEndRules(const cUnitList& path, const cUnit& cond, std::ostream& err) {
  cUnit* t = path.back();
  cUnit* p = Previous(path);
  const bool part = t->GetData(kw::TYPE) == kw::Ref;
  const bool net = !part && t->GetData(kw::TYPE) == kw::Net;
  bool not_term = false;
  bool end = false;
  if (part) end = PartRules(t, p, cond, &not_term);
  if (net) end = NetRules(t, p, path.size(), cond, err) || t->GetData(kw::KEY) == kw::TypeNull;
  if (!end) return {};
  return {true, !not_term && !TurnsBack(path)};
}
