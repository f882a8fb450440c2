#pragma once
// A direct transcription of the path search, for the randomized comparison
// with the real one: a recursive walker that scans the whole connection list
// at every step, every visited mark cleared and every connected unit reset
// to "Passed" "False" by a full pass over the list before every search, and
// path lists copied from level to level. It shares the end rules, the
// rating, the spreading and the mode table with the real search.

#include <ostream>
#include <string_view>

#include "common/project.h"

// What cPrjCtrl::SearchPaths does, the straightforward way.
void ReferenceSearchPaths(cProject& prj, std::string_view mode, std::ostream& err);
