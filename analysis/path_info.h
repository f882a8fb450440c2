#pragma once
// Spreading: after a search from a power output, the signal, level and
// voltage found at the start pin ("jSIG", "jLOGIC", "jVOLT") are copied onto
// the pins and nets of the paths found that have no found signal yet ("jSIG"
// reads "NotHit"), so that the power inputs those paths reach learn what
// feeds them.

#include "common/ul_list.h"
#include "common/unit_list.h"

namespace cPrjCtrl {

// Spreads along every path of `paths`, in list order.
void _Assign_PathInfo2Object(const cULList& paths);

// Spreads along one path (part, start pin, net, pin, part, ...) when its
// start pin, its second unit, has "IOTYPE" "Out": from the start pin on,
// every pin and net whose "jSIG" reads "NotHit" gets the start pin's
// "jSIG", "jLOGIC" and "jVOLT" (a missing one as the text "NotHit"); parts
// are passed over. A pin so written that lies three or four places before
// the path's last unit, when that unit is a net, is the last written: the
// part it enters and the end net keep their values.
void _Assign_PathInfo2Path(const cUnitList& path);

}  // namespace cPrjCtrl
