#pragma once
// The path section "[PL_]" of the project file (cPath2File): one line per
// path, a "PLKEY" item per unit holding that unit's "KEY". Loading resolves
// each key to the first unit of the unit list with that "KEY", drops keys
// that name no unit (or one whose "TYPE" is "NULL"), and drops paths left
// without units.

#include <cstddef>
#include <ostream>
#include <string_view>

#include "common/changed_while_read.h"
#include "common/key_index.h"
#include "common/section_lines.h"
#include "common/ul_list.h"

class cPath2File {
 public:
  static void Text(std::ostream& out, const cULList& paths, std::string_view tag);
  // The same bytes, formatted on several threads in pieces of about
  // `keys_per_piece` keys each.
  static void Text(std::ostream& out, const cULList& paths, std::string_view tag,
                   size_t keys_per_piece);
  // Appends the paths of a section's lines to `out`. Throws
  // cChangedWhileRead when the lines' bytes change under it; `between` is
  // called between its passes over them.
  static void Load(const cSectionLines& lines, const cKeyIndex& units, cULList& out,
                   const cBetweenPasses& between = {});
};
