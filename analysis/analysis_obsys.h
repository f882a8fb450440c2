#pragma once
// cAnalysisObSys rates the pins and the part of one part object after a
// search: each pin's expected level ("cLOGIC") against the level found
// ("jLOGIC") into "stLOGIC", power pins ("cSIG" "POW") into "stPOW", the
// power inputs of a part of type IC or U into its "Status"; and it turns
// each output pin of such a part into a source whose found signal and level
// are its expected ones. Every value is written with cUnit::SetData, so a
// new category lands at the end of its unit.

#include "common/object.h"
#include "common/unit.h"
#include "common/unit_list.h"

namespace cAnalysisObSys {

// Whether `u` is a power input: "TYPE" "Pin", "IOTYPE" "In", "cSIG" "POW".
bool IsPowerInput(const cUnit& u);

// Rates object `o`; false for an object that is not a part ("ObjectType"
// other than "Part"), which is left as it is. For a part of "RTYPE" "IC" or
// "U" the result is whether an output pin got a new signal or level (a new
// source to search from); for any other part whether a pin rating changed.
bool _Analisys_ObSys(cObject& o);

// Rates every unit of `ua`; true when any rating changed.
bool _Analisys_AllPin_Logic(const cUnitList& ua);

// Rates a unit of "TYPE" "Pin": "stLOGIC" is "NON" without an expected or a
// found level or with the expected level "NON", else "OK" when the two are
// equal and "NG" when not; a power pin's "stPOW" is "OK" when "stLOGIC" is,
// else "NG". True when either value changed (a new entry counts).
bool _Analisys_Pin_Logic(cUnit& u);

// Sets the part's "Status": "NON" without power inputs (pins of "IOTYPE"
// "In" and "cSIG" "POW"), "OK" when all of them have "stPOW" "OK", else
// "NG".
void _Analisys_PowIn_Status(cObject& o);

// Makes every output pin of `ua` a source; true when any of them changed.
bool _Add_ActOut(const cUnitList& ua);

// For a pin of "IOTYPE" "Out": copies "cLOGIC" into "jLOGIC", then "cSIG"
// into "jSIG" (a missing one as the text "NotHit"); true when either pair
// differed.
bool _Add_ActOut_Pin(cUnit& u);

}  // namespace cAnalysisObSys
