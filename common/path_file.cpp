#include "common/path_file.h"

#include <algorithm>
#include <vector>

#include "common/keywords.h"
#include "common/line_format.h"
#include "common/parallel.h"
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

namespace {

constexpr size_t kMinPieceBytes = 1 << 20;

bool AnyLine(std::string_view, std::string_view) { return true; }

// The units of one path line; empty when no key names a unit.
cUnitList ReadPath(std::string_view line, const cKeyIndex& units) {
  cUnitList path;
  // A key per item at most: the path's room is taken once.
  path.Reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ',')));
  ForEachLinePair(line, [&](std::string_view name, std::string_view value) {
    if (name != kw::PLKEY) return;
    // A found unit of "TYPE" "NULL" counts as a miss, like the fresh
    // unit that a search without a hit stands in with.
    if (cUnit* u = units.FindNotNull(value)) path.Add(u);
  });
  return path;
}

}  // namespace

// Large sections are read in pieces on several threads, then taken over in
// piece order.
void cPath2File::Load(const cSectionLines& lines, const cKeyIndex& units, cULList& out) {
  const size_t pieces = std::min(WorkerCount(), PieceCount(lines.bytes(), kMinPieceBytes));
  const std::vector<cSectionLines> groups = lines.Split(pieces, AnyLine);
  std::vector<std::vector<cUnitList>> read(groups.size());
  ParallelFor(groups.size(), [&](size_t i) {
    for (std::string_view line : groups[i]) {
      cUnitList path = ReadPath(line, units);
      if (!path.empty()) read[i].push_back(std::move(path));
    }
  });
  for (std::vector<cUnitList>& group : read) {
    for (cUnitList& path : group) out.AddList(std::move(path));
  }
}
