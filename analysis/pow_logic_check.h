#pragma once
// cPowLogicCheck judges the power supply of a part: at each power input pin
// ("TYPE" "Pin", "IOTYPE" "In", "cSIG" "POW") it compares the level and the
// voltage that the searches spread there ("jLOGIC", "jVOLT") with the
// expected ones ("cLOGIC", "cVOLT").

#include "common/object.h"

namespace cPowLogicCheck {

// Judges object `o` when it is a part ("ObjectType" "Part"; others are left
// as they are). Each power input pin gets "stPOWLOGIC" = "[LOGIC]:OK " or
// "[LOGIC]:x ", then "[VOLT]:OK " or "[VOLT]:x ", then "(C:" cVOLT "/J:"
// jVOLT ")" (a missing value as "NotHit", in the comparison too). The part
// gets "stPOWLOGIC" "NON" without power inputs, "NG" when a level differs,
// else "OK": voltages show in the pin texts only.
void Judge(cObject& o);

}  // namespace cPowLogicCheck
