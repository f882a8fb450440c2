/*
 * Tests cSectionLines, which holds the lines that share one five-byte tag such as "[UL_]" and
 * hands each back without that tag and without its line end; it can also be split into groups that
 * are cut only where a caller's test allows. The file also tests WithoutLineEnd. The helpers cut a
 * text into whole lines and Add the chosen ones, then compare what the section yields with the
 * expected bare texts.
 */
#include "common/section_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Views = std::vector<std::string_view>;

// The section made of the given whole lines of `text`, chosen by index.
Views LinesOf(std::string_view text, const std::vector<size_t>& taken) {
  // Each piece keeps its own "\n" (and any "\r" before it), so the section sees the lines as a
  // file would give them.
  Views whole;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // End points just past the line feed, or to the text's end when there is none; for "[UL_]a\n…"
    // it finds 6, so end is 7 and the piece is "[UL_]a\n".
    end = end == std::string_view::npos ? text.size() : end + 1;
    whole.push_back(text.substr(start, end - start));
    start = end;
  }
  // The tag is the first five bytes of the first taken line, so the {2} case builds a "[CL_]"
  // section and yields "x". With nothing taken any tag would do.
  cSectionLines section(taken.empty() ? "[UL_]" : whole[taken[0]].substr(0, 5));
  for (size_t i : taken) section.Add(whole[i]);
  return Views(section.begin(), section.end());
}

TEST(SectionLinesTest, GivesTheTakenLinesInOrderAcrossRuns) {
  const std::string text = "[UL_]a\n[UL_]b\r\n[CL_]x\n[UL_]c\r\n\n[UL_]d";
  struct Case {
    const char* name;
    std::vector<size_t> taken;
    Views lines;
  } cases[] = {
      {"one run, CR LF dropped", {0, 1}, {"a", "b"}},
      {"runs split by other lines", {0, 1, 3, 5}, {"a", "b", "c", "d"}},
      {"last line without a line feed", {5}, {"d"}},
      {"a single line", {2}, {"x"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf(text, c.taken), c.lines);
  }
}

// The section of the "[UL_]" lines of `text`.
cSectionLines UnitLines(std::string_view text) {
  // Only lines starting with "[UL_]" are added; the "[CL_]" and "[PL_]" lines are left out.
  cSectionLines section("[UL_]");
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    // On a line shorter than five bytes, such as an empty "\n", substr just returns fewer bytes,
    // so the line never matches.
    if (text.substr(start, 5) == "[UL_]") section.Add(text.substr(start, end - start));
    start = end;
  }
  return section;
}

// This allows a cut only where the first letters after the tag differ: "a2" then "b1" may be cut,
// "b1" then "b2" may not. It needs every line to be non-empty, and each "[UL_]" line here has text
// after its tag.
bool BetweenLetters(std::string_view prev, std::string_view line) { return prev[0] != line[0]; }

// Every split, however many pieces and wherever cuts may fall, gives back
// the lines in order, in non-empty groups, cut only where allowed; also when
// the even shares fall inside a last line longer than all others together.
TEST(SectionLinesTest, SplitKeepsTheLinesAndCutsOnlyWhereAllowed) {
  // The "[UL_]" lines form the letter groups a (2 lines), b (3), c (1) and d (2), which is 8 lines
  // in all.
  const std::string text =
      "[UL_]a1\n[UL_]a2\n[CL_]x\n[UL_]b1\r\n[UL_]b2\n[UL_]b3\n[PL_]y\n[UL_]c1\n[UL_]d1\n[UL_]d2";
  // The last line, with 300 'z' bytes, is longer than all the others together, so even shares by
  // size would fall inside it.
  const std::string long_last = "[UL_]a1\n[UL_]b1\n[CL_]x\n[UL_]" + std::string(300, 'z') + "\n";
  struct Rule {
    const char* name;
    cSectionLines::CutTest may_cut;
  } rules[] = {
      {"anywhere", [](std::string_view, std::string_view) { return true; }},
      {"nowhere", [](std::string_view, std::string_view) { return false; }},
      {"between letters", BetweenLetters},
  };
  for (const std::string& t : {text, long_last}) {
    const cSectionLines section = UnitLines(t);
    const Views all(section.begin(), section.end());
    for (const Rule& rule : rules) {
      // Asking for up to 12 pieces from at most 8 lines checks that Split returns fewer parts than
      // asked rather than empty ones. Under "nowhere" it can only return one part.
      for (size_t pieces = 1; pieces <= 12; ++pieces) {
        SCOPED_TRACE(std::string(rule.name) + " in " + std::to_string(pieces) + " of " + t);
        const std::vector<cSectionLines> parts = section.Split(pieces, rule.may_cut);
        ASSERT_GE(parts.size(), 1u);
        EXPECT_LE(parts.size(), pieces);
        Views joined;
        for (const cSectionLines& part : parts) {
          ASSERT_FALSE(part.empty());
          if (!joined.empty()) {
            EXPECT_TRUE(rule.may_cut(joined.back(), *part.begin()));
          }
          joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_EQ(joined, all);
      }
    }
  }
  // Between letters there are exactly three allowed cuts (a|b, b|c, c|d), so four parts must use
  // them all. That gives the groups a, b, c and d in that order.
  const std::vector<cSectionLines> parts = UnitLines(text).Split(4, BetweenLetters);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(Views(parts[1].begin(), parts[1].end()), (Views{"b1", "b2", "b3"}));
  EXPECT_EQ(Views(parts[3].begin(), parts[3].end()), (Views{"d1", "d2"}));
}

// Only a final "\n" or "\r\n" is dropped. A lone final "\r" stays, and "\r\r\n" loses just its
// last two bytes.
TEST(SectionLinesTest, WithoutLineEndDropsOnlyTheLineEnd) {
  EXPECT_EQ(WithoutLineEnd("ab\r\n"), "ab");
  EXPECT_EQ(WithoutLineEnd("ab\n"), "ab");
  EXPECT_EQ(WithoutLineEnd("ab\r"), "ab\r");
  EXPECT_EQ(WithoutLineEnd("\r\r\n"), "\r");
  EXPECT_EQ(WithoutLineEnd(""), "");
}

}  // namespace
