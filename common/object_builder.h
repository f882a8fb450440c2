#pragma once
// Builds the object list from the unit and connection lists and hands every
// pin of every object the paths that leave the object through it.

#include <cstddef>

#include "common/connection.h"
#include "common/object.h"
#include "common/ul_list.h"
#include "common/unit_list.h"

namespace cPrjCtrl {

// One object per "Ref" unit (members: every unit whose "DEVKEY" is the
// part's "KEY" and whose "TYPE" is not "Ref", in unit-list order) and per
// "Net" unit (members: the net, then the other end of every connection at
// the net, in connection order), in unit-list order. Writes "ObjectType"
// ("Part" or "Net") on those units. Connections must be linked. The lists
// are read in pieces of at least `min_per_piece` units or connections on
// several threads; the result does not depend on it.
cObjectList Make_ObjectList(const cUnitList& units, const cConList& cons,
                            size_t min_per_piece = 16384);

}  // namespace cPrjCtrl

namespace cPL2OL {

// For every object, every member of "TYPE" "Pin" whose first pin holds no
// path yet receives, in path-list order, each path that runs from the
// object's unit through the member, and a reversed copy of each path that
// ends with the member and the object's unit. The path list is read in
// pieces of at least `min_per_piece` paths on several threads; the result
// does not depend on it.
void _link(cObjectList& objects, const cULList& paths, size_t min_per_piece = 16384);

}  // namespace cPL2OL
