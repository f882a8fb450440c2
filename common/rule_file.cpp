#include "common/rule_file.h"

#include <optional>
#include <string>

#include "common/keywords.h"
#include "common/line_format.h"
#include "common/string_helpers.h"
#include "common/unit_arena.h"
#include "common/unit_file.h"

void cULL2File::Text(std::ostream& out, const cUnit& u, int ul_num, int unit_num,
                     std::string_view tag) {
  std::string head(tag);
  head += kw::ULNumber + ':' + std::to_string(ul_num) + ',';
  head += kw::UnitNumber + ':' + std::to_string(unit_num) + ',';
  WriteEntryLines(out, u, head);
}

void cULL2File::Text(std::ostream& out, const cULList& rules, std::string_view tag) {
  int ul_num = 0;
  for (const cUnitList& list : rules) {
    int unit_num = 0;
    for (const cUnit* u : list) Text(out, *u, ul_num, unit_num++, tag);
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
  void EndList() {
    EndUnit();
    read.AddList(std::move(list));
    list = cUnitList();
  }
};

}  // namespace

bool cULL2File::Load(const std::vector<std::string_view>& lines, cUnitArena& arena,
                     cULList& out) {
  cRuleCursor cur;
  bool failed = false;
  for (std::string_view line : lines) {
    cEntryFields fields;
    int line_list = cur.list_num;
    int line_unit = cur.unit_num;
    ForEachItem(line, [&](std::string_view item) {
      ForEachPair(item, [&](std::string_view name, std::string_view value) {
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
    });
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
  if (cur.unit != nullptr) cur.EndList();
  out.AddRange(cur.read);
  return true;
}
