#pragma once
// The rule section "[RL_]" of the project file (cULL2File): one line per
// entry of every unit of every rule list, headed by the list's number
// ("ULNumber") and the unit's number in its list ("UnitNumber"), then the
// entry items of a unit line. A new list or unit begins wherever a number
// changes; a number a line does not carry counts as unchanged.

#include <ostream>
#include <string_view>

#include "common/section_lines.h"
#include "common/ul_list.h"

class cUnitArena;

class cULL2File {
 public:
  static void Text(std::ostream& out, const cUnit& u, int ul_num, int unit_num,
                   std::string_view tag);
  static void Text(std::ostream& out, const cULList& rules, std::string_view tag);
  // Appends the lists of a section's lines to `out`, units made in `arena`.
  // Returns false, with `out` unchanged, when a number holds no number.
  [[nodiscard]] static bool Load(const cSectionLines& lines, cUnitArena& arena, cULList& out);
};
