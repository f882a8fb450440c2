#pragma once
// The net page writer's walk over the project: one HTML page per net.

#include <string_view>

#include "common/status.h"
#include "netpages/page_file.h"

class cULList;
class cUnitList;

namespace cOutputObjectList {

// Writes the page of every unit of `units` whose "TYPE" is "Net" into
// `folder` (a plain prefix of the file names: give it with its
// trailing "/"). First every net gets its three column configurations and
// its page file name in "Linked", and, when there is a net, every pin its
// "PATH_TERMS", so every page links to every other net's page. A page that
// cannot be written is reported with its path in the returned status (exit
// code 1, the messages in list order), and the other pages are written.
// Pages are made and written on several threads (`write_page` is called
// from them at once).
Status OutTXT_ObjectList(const cUnitList& units, const cULList& paths, std::string_view folder,
                         const cPageWriter& write_page);

}  // namespace cOutputObjectList
