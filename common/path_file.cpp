#include "common/path_file.h"

#include <algorithm>

#include "common/keywords.h"
#include "common/line_format.h"
#include "common/unit.h"

void cPath2File::Text(std::ostream& out, const cULList& paths, std::string_view tag) {
  cLineWriter lines(out);
  for (const cUnitList& path : paths) {
    std::string& line = lines.text();
    line.append(tag);
    for (const cUnit* u : path) AppendRawItem(&line, kw::PLKEY, u->GetData(kw::KEY));
    line += ";\n";
    lines.EndLine();
  }
}

void cPath2File::Load(const cSectionLines& lines, const cKeyIndex& units, cULList& out) {
  for (std::string_view line : lines) {
    cUnitList path;
    // A key per item at most: the path's room is taken once.
    path.Reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ',')));
    ForEachLinePair(line, [&](std::string_view name, std::string_view value) {
      if (name != kw::PLKEY) return;
      // A found unit of "TYPE" "NULL" counts as a miss, like the fresh
      // unit that a search without a hit stands in with.
      if (cUnit* u = units.FindNotNull(value)) path.Add(u);
    });
    if (!path.empty()) out.AddList(std::move(path));
  }
}
