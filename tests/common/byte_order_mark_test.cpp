/*
 * Checks that SkipByteOrderMark drops exactly one leading UTF-8 mark and returns the text
 * unchanged when the mark is misplaced or cut short.
 */
#include "common/byte_order_mark.h"

#include <gtest/gtest.h>

namespace {

TEST(SkipByteOrderMarkTest, SkipsOneMarkAtTheStartOnly) {
  struct Case {
    std::string_view text;
    std::string_view want;
  } cases[] = {
      {"", ""},
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB\xBF[>]A:1,;", "[>]A:1,;"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
      {"\xEF\xBBx", "\xEF\xBBx"},
      {"\xEF\xBB", "\xEF\xBB"},
  };
  for (const Case& c : cases) {
    // Prints the case's bytes escaped, so a failure shows its input.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(SkipByteOrderMark(c.text), c.want);
  }
}

}  // namespace
