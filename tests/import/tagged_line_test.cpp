#include "import/tagged_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every line NextTaggedLine gives for `text`, joined by "|".
std::string Lines(std::string_view text) {
  std::string joined;
  size_t pos = 0;
  for (bool first = true; auto line = NextTaggedLine(text, &pos); first = false) {
    if (!first) joined += '|';
    joined += *line;
  }
  return joined;
}

TEST(TaggedLineTest, SplitsAtLineFeedsKeepingCarriageReturns) {
  const std::pair<std::string, std::string> cases[] = {
      {"a1\nb2\n", "a1|b2"},
      {"a1\r\nb2\r\n", "a1\r|b2\r"},
      {"a1\nlast", "a1|last"},   // a last line without a line feed
      {"a1\n\nb2\n", "a1||b2"},  // an empty line in between
      {"a1\n\r\n", "a1"},        // a rest of two bytes is no line
      {"a1\nxy", "a1"},
      {"a1\nx", "a1"},
      {"xyz", "xyz"},
      {"ab", ""},
      {"", ""},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Lines(text), want);
  }
}

TEST(TaggedLineTest, CommentsAndHeadTags) {
  EXPECT_EQ(DeleteComment("[>]VALUE:1/4W,;"), "[>]VALUE:1");
  EXPECT_EQ(DeleteComment("/all"), "");
  EXPECT_EQ(DeleteComment("no comment\r"), "no comment\r");
  EXPECT_EQ(DeleteComment("a//b/c"), "a");

  EXPECT_EQ(CompareHeadTag("[>]", "[>]KEY:x,;", "[>]"), 0);
  EXPECT_EQ(CompareHeadTag("[>][&]", "[&]KeyA:x,;", "[&]"), 0);
  EXPECT_EQ(CompareHeadTag("[>]", "[&]KeyA:x,;", "[&]"), 1);  // not asked for
  EXPECT_EQ(CompareHeadTag("[>]", " [>]KEY:x,;", "[>]"), 1);  // not at the start
  EXPECT_EQ(CompareHeadTag("[>]", "[>", "[>]"), 1);
}

}  // namespace
