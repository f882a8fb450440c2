#pragma once
// One net page: the net's status and detail tables, the path tree of every
// path through the net, and the side menu, inside the page skeleton; and the
// three column configurations that every net carries.

#include <string>
#include <string_view>

#include "netpages/path_selection.h"

class cUnit;
class cULList;
class cUnitList;

// The column configurations stored on every net: each a list of category
// names, every one followed by a blank; the pin list's names carry "/" and a
// column caption.
std::string Make_CF_OB_STATUS();
std::string Make_CF_OB_DETAIL();
std::string Make_CF_OB_PINLIST();

// What every page of a run shares: the side menu, built once, and the paths
// of the project by the keys they hold. Made after every unit has its final
// entries ("PATH_TERMS" included): it holds views into them.
class cNetPageMaker {
 public:
  cNetPageMaker(const cUnitList& units, const cULList& paths);

  // Appends the page of `net` to `page`: the document whose title is the
  // net's "DEVKEY", holding the status table (selected by the net's
  // "CF_OB_STATUS"), the detail table ("CF_OB_DETAIL"), the path tree and
  // the side menu.
  void AppendPage(const cUnit& net, std::string* page) const;

 private:
  void AppendMainColumn(const cUnit& net, std::string* page) const;
  void AppendPathTree(const cUnit& net, std::string* page) const;

  const cULList& paths_;
  cPathsByKey paths_by_key_;
  std::string side_block_;
};
