/*
 * Judges each power input of a part by comparing its found level and voltage with the expected
 * ones, writes a verdict text on each pin, and writes a summary on the part.
 */
#include "analysis/pow_logic_check.h"

#include <string>

#include "analysis/analysis_obsys.h"
#include "common/keywords.h"
#include "common/unit.h"

namespace {

const std::string kLogicOk = "[LOGIC]:OK ";
const std::string kLogicNg = "[LOGIC]:x ";
const std::string kVoltOk = "[VOLT]:OK ";
const std::string kVoltNg = "[VOLT]:x ";

// Writes the verdict text of power input `u`; true when its level matches.
bool JudgePin(cUnit& u) {
  const bool logic_ok = u.GetData(kw::jLOGIC) == u.GetData(kw::cLOGIC);
  const bool volt_ok = u.GetData(kw::jVOLT) == u.GetData(kw::cVOLT);
  // Expected "H"/"5" with found "H"/"3.3" gives "[LOGIC]:OK [VOLT]:x (C:5/J:3.3)".
  const std::string text = (logic_ok ? kLogicOk : kLogicNg) + (volt_ok ? kVoltOk : kVoltNg) +
                           "(C:" + u.GetData(kw::cVOLT) + "/J:" + u.GetData(kw::jVOLT) + ")";
  u.SetData(kw::stPOWLOGIC, text);
  return logic_ok;
}

}  // namespace

void cPowLogicCheck::Judge(cObject& o) {
  if (o.GetObjectType() != kw::Part) return;
  bool any_input = false;
  bool all_match = true;
  for (cUnit* u : o.units) {
    if (!cAnalysisObSys::IsPowerInput(*u)) continue;
    any_input = true;
    // JudgePin is called first, so every power input gets its text even after a mismatch.
    all_match = JudgePin(*u) && all_match;
  }
  // Only the levels decide the part's verdict.
  o.data->SetData(kw::stPOWLOGIC, !any_input ? kw::NON : all_match ? kw::OK : kw::NG);
}
