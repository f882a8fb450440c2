/*
 * Rates a part object's pins and, for a part of type IC or U, its power-input status, then turns
 * that part's outputs into new sources. _Analisys_ObSys rates the pins first, so each power pin's
 * "stPOW" is current before _Analisys_PowIn_Status counts it, and only then rewrites the output
 * pins. Its return value decides whether the caller searches the part again.
 */
#include "analysis/analysis_obsys.h"

#include <string>

#include "common/keywords.h"

namespace {

// "NON" takes precedence over the comparison: expected "H" with found "NotHit" gives "NON", while
// expected "H" with found "L" gives "NG".
const std::string& PinLogicRating(const std::string& expected, const std::string& found) {
  if (expected == kw::NotHit || found == kw::NotHit || expected == kw::NON) return kw::NON;
  return expected == found ? kw::OK : kw::NG;
}

}  // namespace

bool cAnalysisObSys::IsPowerInput(const cUnit& u) {
  return u.GetData(kw::TYPE) == kw::Pin && u.GetData(kw::IOTYPE) == kw::In &&
         u.GetData(kw::cSIG) == kw::POW;
}

bool cAnalysisObSys::_Analisys_ObSys(cObject& o) {
  if (o.GetObjectType() != kw::Part) return false;
  bool changed = _Analisys_AllPin_Logic(o.units);
  const std::string& rtype = o.data->GetData(kw::RTYPE);
  if (rtype == kw::IC || rtype == kw::U) {
    _Analisys_PowIn_Status(o);
    // For IC and U parts the result is the outputs' change alone, which replaces the pin-rating
    // result.
    changed = _Add_ActOut(o.units);
  }
  return changed;
}

bool cAnalysisObSys::_Analisys_AllPin_Logic(const cUnitList& ua) {
  bool changed = false;
  // The call comes before the "||", so every unit is rated. Written the other way round, the
  // short-circuit would skip the pins after the first change.
  for (cUnit* u : ua) changed = _Analisys_Pin_Logic(*u) || changed;
  return changed;
}

bool cAnalysisObSys::_Analisys_Pin_Logic(cUnit& u) {
  if (u.GetData(kw::TYPE) != kw::Pin) return false;
  // The old rating is copied by value, so the comparison below sees the rating as it was before
  // the write.
  const std::string old_logic = u.GetData(kw::stLOGIC);
  const std::string logic = PinLogicRating(u.GetData(kw::cLOGIC), u.GetData(kw::jLOGIC));
  u.SetData(kw::stLOGIC, logic);
  bool changed = logic != old_logic;
  if (u.GetData(kw::cSIG) == kw::POW) {
    // Both "NON" and "NG" give "NG": only an "OK" rating powers a pin.
    const std::string& pow = logic == kw::OK ? kw::OK : kw::NG;
    changed = pow != u.GetData(kw::stPOW) || changed;
    u.SetData(kw::stPOW, pow);
  }
  return changed;
}

void cAnalysisObSys::_Analisys_PowIn_Status(cObject& o) {
  size_t inputs = 0;
  size_t ok = 0;
  for (const cUnit* u : o.units) {
    if (!IsPowerInput(*u)) continue;
    ++inputs;
    if (u->GetData(kw::stPOW) == kw::OK) ++ok;
  }
  // Three power inputs with two "OK" give "NG"; no power inputs give "NON".
  const std::string& status = inputs == 0 ? kw::NON : ok == inputs ? kw::OK : kw::NG;
  o.data->SetData(kw::Status, status);
}

bool cAnalysisObSys::_Add_ActOut(const cUnitList& ua) {
  bool changed = false;
  for (cUnit* u : ua) changed = _Add_ActOut_Pin(*u) || changed;
  return changed;
}

bool cAnalysisObSys::_Add_ActOut_Pin(cUnit& u) {
  if (u.GetData(kw::TYPE) != kw::Pin || u.GetData(kw::IOTYPE) != kw::Out) return false;
  const std::string logic = u.GetData(kw::cLOGIC);
  const std::string sig = u.GetData(kw::cSIG);
  // The comparison runs before the writes, so a second call on the same pin returns false, which
  // ends the caller's repeat loop.
  const bool changed = logic != u.GetData(kw::jLOGIC) || sig != u.GetData(kw::jSIG);
  u.SetData(kw::jLOGIC, logic);
  u.SetData(kw::jSIG, sig);
  return changed;
}
