#pragma once
// The path search driver of QM_TraceGnd, QM_TraceVcc and QM_TraceSig: for
// every part of the object list it searches the paths from the part's start
// pins in the program's mode (search_modes.h) with the path walker, and
// rates the part after every pass, searching it again while the rating
// turns outputs into new sources.
//
// Paths come in this order: objects in list order, for each object its
// passes, in a pass its start pins in member order, for each start pin the
// walker's order. Every searched start pin is marked "SearchStatus" "End"
// and is skipped by every later search of any mode.
//
// The lists of paths move up from level to level; they share their units
// with the project.

#include <ostream>
#include <string_view>

#include "analysis/search_run.h"
#include "common/object.h"
#include "common/project.h"
#include "common/ul_list.h"

namespace cPrjCtrl {

// The step of the search programs: searches the project's objects in
// `mode` and appends the paths found to its path list, after the paths it
// holds. Value texts that cannot be compared are reported on `err`. A
// cOutOfMemory on the way leaves with the number of paths found noted.
void SearchPaths(cProject& prj, std::string_view mode, std::ostream& err);

// The paths of all searches of the objects in `mode`, object by object in
// list order.
cULList _PathSearch_ObjectList(cObjectList& objects, cSearchRun& run, std::string_view mode);

// The paths of all passes over a part object: the start function of `mode`
// ("GND", "Pow", "In", "Out", "InOut", "NotHit" or "All"; another mode
// searches nothing), then the rating, again while the rating reports a
// change. Nothing for an object that is not a part.
cULList _PathSearch_Object(cObject& o, cSearchRun& run, std::string_view mode);

// One pass over the start pins of part object `o` in one mode: before each
// start pin every unit on a connection reads "Passed" "False" and the part
// "True"; after it, in the modes that spread, the start pin's found values
// are spread along its paths.
cULList _PathSearch_Object_GND(cObject& o, cSearchRun& run);
cULList _PathSearch_Object_Pow(cObject& o, cSearchRun& run);
cULList _PathSearch_Object_All(cObject& o, cSearchRun& run);
cULList _PathSearch_Object_In(cObject& o, cSearchRun& run);
cULList _PathSearch_Object_Out(cObject& o, cSearchRun& run);
cULList _PathSearch_Object_InOut(cObject& o, cSearchRun& run);
cULList _PathSearch_Object_NotHit(cObject& o, cSearchRun& run);

}  // namespace cPrjCtrl
