#pragma once
// The end rules of the path walker: where a path ends, why, and whether it
// is recorded. A condition unit selects which parts and nets end a path:
//
//   "RTYPE"   reference types, each followed by a blank: a part of such a
//             type ends a path ("ET_RType")
//   "SIG"     signal names, each followed by a blank: a net whose "jSIG" is
//             one of them ends a path ("ET_SigType")
//   "VALUE"   "U" or "L" and a value text: a path ends at a net entered
//             from the pin of a resistor whose "VALUE" is at least ("U",
//             "ET_RegUpOverVal") or below ("L", "ET_RegDownUnderVal") that
//             value; empty or absent: no such end
//   "IOTYPE"  pin types, each followed by a blank: a part entered by a pin
//             of such an "IOTYPE" ends a path ("ET_IOType")
//
// Besides, parts whose "PinCount" is present and none of "0", "1", "2" end
// a path ("ET_Pins2Over"), as do parts already passed; nets already passed
// ("ET_Passed"), nets marked "R_TERMS" "NonConnect" ("ET_NonConnect"), nets
// whose "KEY" is "NULL", and, from the seventh unit on, nets entered from an
// open pin ("IMP" "0", "ET_ImpOpen") or a capacitor's pin ("ET_RTypeC").
// Every rule is tested; each that fires writes its reason into
// "PATHEND_TYPE" of the part, the net or the pin before the net, a later
// rule's reason replacing an earlier one.

#include <ostream>

#include "analysis/unit_traits.h"
#include "common/unit.h"
#include "common/unit_list.h"

// What the end rules decide for the last unit of a path.
struct cPathEnd {
  bool ends = false;    // the path ends at its last unit
  bool record = false;  // the path is recorded
};

// Applies the end rules to the last unit of `path` (at least one unit)
// under `cond`. A path that ends is recorded unless its part ends it with
// "TermEach" "NotTerm", or it has turned back from its start pin straight
// into its own part (its last two units are its first two, reversed).
// Value texts that cannot be compared are reported on `err`.
cPathEnd ApplyEndRules(const cUnitList& path, const cUnit& cond, std::ostream& err);

// The same, with the traits of the last unit and of the unit before it (the
// traits of no unit for a path of one unit), and whether the last unit reads
// "Passed" "True", given by the caller, who keeps them for the run.
cPathEnd ApplyEndRules(const cUnitList& path, const cUnitTraits& last, bool last_passed,
                       const cUnitTraits& before, const cUnit& cond, std::ostream& err);
