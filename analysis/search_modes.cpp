/*
 * Defines the seven search modes. Each mode pairs the condition texts of the end rules with two
 * predicates: one picks the parts to search and one picks their start members. FillCondition
 * copies the texts into the walker's condition unit. Only "GND" and "Pow" spread found values and
 * carry a resistor threshold.
 */
#include "analysis/search_modes.h"

#include <string>

#include "analysis/unit_traits.h"
#include "common/keywords.h"

namespace {

// The reference types that end a path in every mode.
constexpr std::string_view kEndTypes = "X Q IC CN Z D U ";
// The token lists end in a blank, the form the end rules read.
constexpr std::string_view kPowerSignal = "POW ";
constexpr std::string_view kEmptySignal = " ";
// "U" followed by a value: a path ends at a net entered from a resistor pin whose "VALUE" is at
// least "1K".
constexpr std::string_view kUpFrom1K = "U1K";

bool Always(const cUnit&) { return true; }

bool NotRcl(const cUnit& part) {
  const std::string& type = part.GetData(kw::RTYPE);
  return type != kw::C && type != kw::R && type != kw::RtypeL;
}

bool NotOpen(const cUnit& part) { return part.GetData(kw::IMP) != kImpOpen; }

bool IsPowerOutput(const cUnit& u) {
  return u.GetData(kw::IOTYPE) == kw::Out && u.GetData(kw::jSIG) == kw::POW;
}

// A ground output is a power output found at level "L".
bool IsGroundOutput(const cUnit& u) { return IsPowerOutput(u) && u.GetData(kw::jLOGIC) == kw::L; }
bool IsInput(const cUnit& u) { return u.GetData(kw::IOTYPE) == kw::In; }
bool IsOutput(const cUnit& u) { return u.GetData(kw::IOTYPE) == kw::Out; }
bool IsInOut(const cUnit& u) { return u.GetData(kw::IOTYPE) == kw::IO; }

bool IsUntypedIcPin(const cUnit& u) {
  if (u.GetData(kw::IOTYPE) != kw::NotHit || u.GetData(kw::TYPE) != kw::Pin) return false;
  const std::string& type = u.GetData(kw::RTYPE);
  return type == kw::IC || type == kw::U;
}

}  // namespace

void cSearchMode::FillCondition(cUnit& cond) const {
  cond.SetData(kw::RTYPE, kEndTypes);
  cond.SetData(kw::SIG, sig);
  cond.SetData(kw::VALUE, value);
  // Modes without a pin-type list leave "IOTYPE" unset. SearchStartPins builds a new condition for
  // each pass, so the pin-type rule ends nothing in those modes.
  if (!iotype.empty()) cond.SetData(kw::IOTYPE, iotype);
}

// The fields, in order, are sig, value, iotype, searches, starts_from and spreads.
const cSearchMode kModeGND{kEmptySignal, kUpFrom1K, "", Always, IsGroundOutput, true};
const cSearchMode kModePow{kPowerSignal, kUpFrom1K, "", Always, IsPowerOutput, true};
const cSearchMode kModeAll{kPowerSignal, "", "", NotRcl, Always, false};
// In "In" mode, entering a part through an "Out" or "IO" pin ends the path.
const cSearchMode kModeIn{kPowerSignal, "", "Out IO ", NotOpen, IsInput, false};
const cSearchMode kModeOut{kPowerSignal, "", "In IO ", NotOpen, IsOutput, false};
const cSearchMode kModeInOut{kPowerSignal, "", "In IO Out ", NotOpen, IsInOut, false};
const cSearchMode kModeNotHit{kPowerSignal, "", "", Always, IsUntypedIcPin, false};
