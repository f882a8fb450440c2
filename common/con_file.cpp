#include "common/con_file.h"

#include <numeric>
#include <vector>

#include "common/changed_while_read.h"
#include "common/keywords.h"
#include "common/line_format.h"
#include "common/parallel.h"
#include "common/piece_writer.h"
#include "common/unit.h"

const std::string& Bool2String(bool b) { return b ? kw::BoolTrue : kw::BoolFalse; }

namespace {

// About a third of a megabyte of text per piece: connection lines run near
// 90 bytes.
constexpr size_t kConsPerPiece = 4096;

// Appends the line of `c` unless its keyA is empty.
void AppendConLine(std::string* line, const cCon& c, std::string_view tag) {
  if (c.keyA.empty()) return;
  line->append(tag);
  AppendRawItem(line, kw::KEY_A, c.keyA);
  AppendRawItem(line, kw::KEY_B, c.keyB);
  if (c.A) AppendRawItem(line, kw::CON_A, c.A->GetData(kw::KEY));
  if (c.B) AppendRawItem(line, kw::CON_B, c.B->GetData(kw::KEY));
  AppendRawItem(line, kw::AGAIN, Bool2String(c.again));
  *line += ";\n";
}

}  // namespace

void cCon2File::Text(std::ostream& out, const cConList& cons, std::string_view tag) {
  Text(out, cons, tag, kConsPerPiece);
}

void cCon2File::Text(std::ostream& out, const cConList& cons, std::string_view tag,
                     size_t cons_per_piece) {
  const std::vector<size_t> starts =
      CutIntoPieces(cons.size(), cons_per_piece, [](size_t) { return size_t{1}; });
  WritePieces(out, starts, [&](size_t first, size_t end, std::string& text) {
    for (size_t i = first; i < end; ++i) AppendConLine(&text, cons[i], tag);
  });
}

// Large sections are read in pieces on several threads, each filling its
// own stretch of new connections in place: one line makes one connection.
// The lines are counted in one pass and read in another; a group whose
// lines are not as many as counted changed in between, and is not let
// write outside its stretch.
void cCon2File::Load(const cSectionLines& lines, cConList& out, const cBetweenPasses& between) {
  const std::vector<cSectionLines> groups = lines.SplitForReaders();
  EndPass(between);
  std::vector<size_t> first(groups.size() + 1);
  ParallelFor(groups.size(), [&](size_t i) { first[i + 1] = groups[i].CountLines(); });
  first[0] = out.AddBlank(std::accumulate(first.begin(), first.end(), size_t{0}));
  for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  EndPass(between);
  ParallelFor(groups.size(), [&](size_t i) {
    size_t at = first[i];
    for (std::string_view line : groups[i]) {
      if (at == first[i + 1]) throw cChangedWhileRead();
      cCon c = _1Gyo2Con(line);
      out[at].keyA = std::move(c.keyA);
      out[at++].keyB = std::move(c.keyB);
    }
    if (at != first[i + 1]) throw cChangedWhileRead();
  });
}

cCon cCon2File::_1Gyo2Con(std::string_view items) {
  cCon con;
  std::string name, name_scratch, value_scratch;
  ForEachItem(items, [&](std::string_view item) {
    std::string_view value = item;
    const size_t colon = item.find(':');
    if (colon != std::string_view::npos) {
      name.assign(WithoutBytes(item.substr(0, colon), "\t ", &name_scratch));
      value = item.substr(colon + 1);
    }
    value = WithoutBytes(value, "\t", &value_scratch);
    if (name == kw::AGAIN) {
      con.again = value == kw::BoolTrue;
    } else if (name == kw::KEY_A) {
      con.keyA = value;
    } else if (name == kw::KEY_B) {
      con.keyB = value;
    }
  });
  return con;
}
