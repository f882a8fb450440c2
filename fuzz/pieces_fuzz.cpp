// Fuzz target of the reading and writing of a project section in pieces on
// several threads, which large projects take. The first byte gives the
// number of pieces (2 to 9); the rest is read as the lines of one unit-list
// section, whatever their tags (each made "[UL_]"). Reading in pieces must
// give the units of reading in one go, and writing them in pieces the same
// bytes.

#include <sstream>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "common/section_lines.h"
#include "common/unit_arena.h"
#include "common/unit_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// The whole lines of `text`, the last one without a line feed.
template <typename F>
void ForEachWholeLine(std::string_view text, F&& f) {
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    f(start, text.substr(start, end - start));
    start = end;
  }
}

bool LongerThanTag(std::string_view whole) {
  return WithoutLineEnd(whole).size() > cSectionLines::kTagLength;
}

// `text` with the tag of every line longer than a tag made "[UL_]".
std::string AsUnitLines(std::string_view text) {
  std::string tagged(text);
  ForEachWholeLine(text, [&](size_t start, std::string_view whole) {
    if (LongerThanTag(whole)) tagged.replace(start, cSectionLines::kTagLength, kw::TagUL);
  });
  return tagged;
}

// The lines of `text` that the project reader would give the "[UL_]"
// section: every line longer than a tag, once tagged so.
cSectionLines SectionOf(std::string_view text) {
  cSectionLines lines(kw::TagUL);
  ForEachWholeLine(text, [&](size_t, std::string_view whole) {
    if (LongerThanTag(whole)) lines.Add(whole);
  });
  return lines;
}

std::vector<std::string_view> LinesOf(const std::vector<cSectionLines>& groups) {
  std::vector<std::string_view> lines;
  for (const cSectionLines& group : groups) lines.insert(lines.end(), group.begin(), group.end());
  return lines;
}

std::string UnitsText(const cUnitList& units, size_t lines_per_piece) {
  std::ostringstream out;
  cUL2File::Text(out, units, kw::TagUL, lines_per_piece);
  return std::move(out).str();
}

// The file text cut at line feeds, as the project reader sorts the lines of
// a large file on several threads: every byte once, in order, each part
// ending with a line feed but the last.
void CheckFileParts(std::string_view text, size_t pieces) {
  const std::vector<std::string_view> parts = SplitAtLines(text, pieces);
  if (parts.size() > pieces) FailFuzz("too many parts of the file", text, "");
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i].empty() || (!last && parts[i].back() != '\n')) {
      FailFuzz("a part of the file is empty or ends inside a line", text, parts[i]);
    }
    joined += parts[i];
  }
  if (joined != text) FailFuzz("the parts of the file lose or add bytes", text, joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = InputText(data, size);
  if (input.empty()) return 0;
  const size_t pieces = 2 + static_cast<unsigned char>(input[0]) % 8;
  CheckFileParts(input.substr(1), pieces);
  const std::string text = AsUnitLines(input.substr(1));
  const cSectionLines lines = SectionOf(text);

  const std::vector<cSectionLines> groups = lines.Split(pieces, cSectionLines::AnyLine);
  if (groups.size() > pieces) FailFuzz("too many pieces", input, "");
  for (const cSectionLines& group : groups) {
    if (group.empty()) FailFuzz("a piece without lines", input, "");
  }
  if (LinesOf(groups) != LinesOf({lines})) FailFuzz("the pieces lose or add lines", input, "");

  cUnitArena arena;
  cUnitList whole, cut;
  const bool whole_ok = cUL2File::Load(lines, arena, whole, 1);
  const bool cut_ok = cUL2File::Load(lines, arena, cut, pieces);
  if (whole_ok != cut_ok) FailFuzz("reading in pieces fails differently", input, "");
  const std::string expected = UnitsText(whole, size_t{1} << 20);
  if (UnitsText(cut, size_t{1} << 20) != expected) FailFuzz("pieces read other units", input, "");
  if (UnitsText(whole, pieces) != expected) FailFuzz("pieces write other bytes", input, "");
  return 0;
}
