#pragma once
// The unit sections of the project file: "[PP_]" (the parameter unit,
// cUnit2File) and "[FL_]", "[UL_]", "[ARL]" (unit lists, cUL2File).
//
// One line per entry: [UnitNumber,] UnitACT, InfoNumber, ACT, CAT, VAL.
// Loading restores the entries in the order their categories first occur; a
// later line of the same category overwrites value and attribute in place.
// "UnitACT" and "InfoNumber" are written but never applied.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/changed_while_read.h"
#include "common/section_lines.h"
#include "common/unit.h"
#include "common/unit_list.h"

class cUnitArena;

class cUnit2File {
 public:
  // Writes the lines of `u`'s entries, each beginning with `tag`.
  static void Text(std::ostream& out, const cUnit& u, std::string_view tag);
  // The unit built from the item texts of a section's lines (tags removed).
  static cUnit Load(const cSectionLines& lines);
};

class cUL2File {
 public:
  // Writes the lines of one unit with the number `unit_num`.
  static void Text(std::ostream& out, const cUnit& u, int unit_num, std::string_view tag);
  // Writes every unit of `ul`, numbered from 0; a unit without entries
  // writes nothing but still takes its number.
  static void Text(std::ostream& out, const cUnitList& ul, std::string_view tag);
  // The same bytes, formatted on several threads in pieces of about
  // `lines_per_piece` lines each.
  static void Text(std::ostream& out, const cUnitList& ul, std::string_view tag,
                   size_t lines_per_piece);
  // Appends the units of a section's lines to `out`, new units made in
  // `arena`. A unit begins wherever "UnitNumber" changes, so units without
  // entries vanish, except a first one when the first number is not 0.
  // Returns false, with `out` unchanged, when a "UnitNumber" holds no
  // number. Throws cChangedWhileRead when the lines' bytes change under it;
  // `between` is called between its passes over them.
  [[nodiscard]] static bool Load(const cSectionLines& lines, cUnitArena& arena, cUnitList& out,
                                 const cBetweenPasses& between = {});
  // Load, with the lines read in up to `pieces` groups on several threads
  // (units of later groups made in shards of `arena`). The same units, in
  // the same order, as reading them in one group.
  [[nodiscard]] static bool Load(const cSectionLines& lines, cUnitArena& arena, cUnitList& out,
                                 size_t pieces, const cBetweenPasses& between = {});
};

// The "UnitACT" item, "InfoNumber" and the ACT, CAT and VAL items of every
// entry of `u`, each line beginning with `head`. Shared by the sections whose
// lines are entries of units.
void WriteEntryLines(std::ostream& out, const cUnit& u, std::string_view head);
// The same lines appended to `*text`.
void AppendEntryLines(std::string* text, const cUnit& u, std::string_view head);

// The fields that a unit line sets on its unit.
struct cEntryFields {
  std::string act, cat, val;

  // Takes a pair of a unit line; false when `name` is no entry field.
  bool Apply(std::string_view name, std::string_view value);
  // Sets the entry on `u` when the line named a category.
  void Store(cUnit& u) const;
  // Empties the fields, keeping their strings' room.
  void Clear() {
    act.clear();
    cat.clear();
    val.clear();
  }
};
