#include "common/path_file.h"

#include <algorithm>
#include <vector>

#include "common/keywords.h"
#include "common/line_format.h"
#include "common/parallel.h"
#include "common/piece_writer.h"
#include "common/unit.h"

namespace {

// About a third of a megabyte of text per piece: a path's key items run near
// 25 bytes.
constexpr size_t kPathKeysPerPiece = 16384;

void AppendPathLine(std::string* line, const cUnitList& path, std::string_view tag) {
  line->append(tag);
  for (const cUnit* u : path) AppendRawItem(line, kw::PLKEY, u->GetData(kw::KEY));
  *line += ";\n";
}

}  // namespace

void cPath2File::Text(std::ostream& out, const cULList& paths, std::string_view tag) {
  Text(out, paths, tag, kPathKeysPerPiece);
}

void cPath2File::Text(std::ostream& out, const cULList& paths, std::string_view tag,
                      size_t keys_per_piece) {
  // A path weighs its keys and its line's tag and end.
  const std::vector<size_t> starts =
      CutIntoPieces(paths.size(), keys_per_piece, [&](size_t i) { return paths[i].size() + 1; });
  WritePieces(out, starts, [&](size_t first, size_t end, std::string& text) {
    for (size_t i = first; i < end; ++i) AppendPathLine(&text, paths[i], tag);
  });
}

namespace {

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
void cPath2File::Load(const cSectionLines& lines, const cKeyIndex& units, cULList& out,
                      const cBetweenPasses& between) {
  const std::vector<cSectionLines> groups = lines.SplitForReaders();
  EndPass(between);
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
