/*
 * Writes the rule lists as entry lines headed by each list's and unit's numbers, and reads them
 * back into lists. Text numbers lists, and units within each list, from zero in container order.
 * Load walks the lines with a cRuleCursor, opening a new unit or list wherever a line's numbers
 * differ from the line before, and hands the lists over only after every line has parsed.
 */
#include "common/rule_file.h"

#include <optional>
#include <string>

#include "common/keywords.h"
#include "common/line_format.h"
#include "common/string_helpers.h"
#include "common/unit_arena.h"
#include "common/unit_file.h"

namespace {

// The head of the lines of unit `unit_num` of list `ul_num`.
std::string_view RuleHead(std::string* head, int ul_num, int unit_num, std::string_view tag) {
  // The returned view points into `*head`, so it holds only until the next call reuses that
  // buffer.
  head->assign(tag);
  AppendRawItem(head, kw::ULNumber, DecimalText(ul_num).view());
  AppendRawItem(head, kw::UnitNumber, DecimalText(unit_num).view());
  return *head;
}

}  // namespace

void cULL2File::Text(std::ostream& out, const cUnit& u, int ul_num, int unit_num,
                     std::string_view tag) {
  std::string head;
  WriteEntryLines(out, u, RuleHead(&head, ul_num, unit_num, tag));
}

void cULL2File::Text(std::ostream& out, const cULList& rules, std::string_view tag) {
  cLineWriter lines(out);
  std::string head;
  int ul_num = 0;
  for (const cUnitList& list : rules) {
    int unit_num = 0;
    for (const cUnit* u : list) {
      AppendEntryLines(&lines.text(), *u, RuleHead(&head, ul_num, unit_num++, tag));
      lines.EndLine();
    }
    ++ul_num;
  }
}

namespace {

// The list and unit being filled while the lines are read.
struct cRuleCursor {
  cULList read;
  cUnitList list;
  cUnit* unit = nullptr;
  int list_num = 0;
  int unit_num = 0;

  void EndUnit() { list.Add(unit); }
  // The current unit is added first, so the last unit of a list is kept.
  void EndList() {
    EndUnit();
    read.AddList(std::move(list));
    list = cUnitList();
  }
};

}  // namespace

bool cULL2File::Load(const cSectionLines& lines, cUnitArena& arena, cULList& out) {
  cRuleCursor cur;
  bool failed = false;
  for (std::string_view line : lines) {
    cEntryFields fields;
    // A number the line does not carry keeps the previous line's value; on the first line that is
    // zero.
    int line_list = cur.list_num;
    int line_unit = cur.unit_num;
    ForEachLinePair(line, [&](std::string_view name, std::string_view value) {
      if (name != kw::ULNumber && name != kw::UnitNumber) {
        fields.Apply(name, value);
        return;
      }
      const std::optional<int> num = ParseLeadingInt(value);
      if (!num) {
        failed = true;
      } else {
        (name == kw::ULNumber ? line_list : line_unit) = *num;
      }
    });
    // Returning here skips AddRange, so `out` keeps only what it held.
    if (failed) return false;
    if (cur.unit == nullptr) {
      cur.unit = arena.New();
    } else if (line_list != cur.list_num) {
      cur.EndList();
      cur.unit = arena.New();
    } else if (line_unit != cur.unit_num) {
      cur.EndUnit();
      cur.unit = arena.New();
    }
    cur.list_num = line_list;
    cur.unit_num = line_unit;
    fields.Store(*cur.unit);
  }
  // An empty section makes no list; otherwise the last unit and list are closed here.
  if (cur.unit != nullptr) cur.EndList();
  out.AddRange(cur.read);
  return true;
}
