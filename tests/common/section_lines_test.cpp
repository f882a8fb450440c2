#include "common/section_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Views = std::vector<std::string_view>;

// The section made of the given whole lines of `text`, chosen by index.
Views LinesOf(std::string_view text, const std::vector<size_t>& taken) {
  Views whole;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    whole.push_back(text.substr(start, end - start));
    start = end;
  }
  cSectionLines section;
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

TEST(SectionLinesTest, WithoutLineEndDropsOnlyTheLineEnd) {
  EXPECT_EQ(WithoutLineEnd("ab\r\n"), "ab");
  EXPECT_EQ(WithoutLineEnd("ab\n"), "ab");
  EXPECT_EQ(WithoutLineEnd("ab\r"), "ab\r");
  EXPECT_EQ(WithoutLineEnd("\r\r\n"), "\r");
  EXPECT_EQ(WithoutLineEnd(""), "");
}

}  // namespace
