/*
 * Tests the free string helpers. SplitNext takes items off the front of a string, DeleteSpace and
 * DeleteTab each remove one kind of byte, and SplitBySpace cuts at every blank. ParseLeadingInt
 * and String2Int read a leading int and refuse overflow. Replace does not rescan what it inserts,
 * and SplitDigitRuns and IsDigit split text into runs.
 */
#include "common/string_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// SplitNext returns where the separator starts, puts the text before it into ret and erases
// through the separator: "a1,b22,;" gives 2 and leaves "b22,;". When no separator is left, as in
// ";", it returns -1 and changes neither string.
TEST(StringHelpersTest, SplitNextTakesItemsOnlyWhenTheirSeparatorFollows) {
  std::string target = "a1,b22,;";
  std::string ret = "untouched";
  EXPECT_EQ(SplitNext(&target, &ret, ","), 2);
  EXPECT_EQ(ret, "a1");
  EXPECT_EQ(target, "b22,;");
  EXPECT_EQ(SplitNext(&target, &ret, ","), 3);
  EXPECT_EQ(ret, "b22");
  EXPECT_EQ(target, ";");
  EXPECT_EQ(SplitNext(&target, &ret, ","), -1);
  EXPECT_EQ(ret, "b22");
  EXPECT_EQ(target, ";");
}

// A separator at position 0 gives an empty item and 0. An empty separator never matches, so it
// returns -1 rather than 0.
TEST(StringHelpersTest, SplitNextWithOtherSeparators) {
  struct Case {
    std::string target, token;
    int pos;
    std::string ret, rest;
  } cases[] = {
      {"ab::cd::ef", "::", 2, "ab", "cd::ef"},
      {"abc", "::", -1, "keep", "abc"},
      {":x", ":", 0, "", "x"},
      {"abc", "", -1, "keep", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " / " + c.token);
    std::string target = c.target, ret = "keep";
    EXPECT_EQ(SplitNext(&target, &ret, c.token), c.pos);
    EXPECT_EQ(ret, c.ret);
    EXPECT_EQ(target, c.rest);
  }
}

// DeleteSpace removes only ' ' and keeps tabs; DeleteTab removes only '\t' and keeps spaces.
TEST(StringHelpersTest, DeleteSpaceAndDeleteTabRemoveOnlyTheirByte) {
  EXPECT_EQ(DeleteSpace("  a b\tc  "), "ab\tc");
  EXPECT_EQ(DeleteTab("\ta b\t\tc\t"), "a bc");
  EXPECT_EQ(DeleteSpace(""), "");
}

// Every single space is a cut, so n spaces give n+1 pieces: "a  b" gives three and "" gives one
// empty piece. Tabs are not cuts.
TEST(StringHelpersTest, SplitBySpaceKeepsEmptyPieces) {
  struct Case {
    std::string s;
    Strings pieces;
  } cases[] = {
      {"", {""}},
      {"abc", {"abc"}},
      {"a b", {"a", "b"}},
      {"a  b", {"a", "", "b"}},
      {" a ", {"", "a", ""}},
      {"a\tb c", {"a\tb", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.s + "]");
    EXPECT_EQ(SplitBySpace(c.s), c.pieces);
  }
}

// Leading whitespace is skipped, one sign is allowed, and digits are read up to the first other
// byte. There is no result when no digit follows at once or the value leaves int range; String2Int
// gives 0 for those. The minimum is written as -2147483647 - 1 so that the literal stays an int.
TEST(StringHelpersTest, LeadingIntegers) {
  struct Case {
    std::string buf;
    std::optional<int> parsed;
  } cases[] = {
      {"42", 42},
      {"  42", 42},
      {"\t\n7", 7},
      {"-7", -7},
      {"+5", 5},
      {"007", 7},
      {"2abc", 2},
      {"12 34", 12},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"- 1", std::nullopt},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.buf + "]");
    EXPECT_EQ(ParseLeadingInt(c.buf), c.parsed);
    EXPECT_EQ(String2Int(c.buf), c.parsed.value_or(0));
  }
  EXPECT_EQ(Int2String(25), "25");
  EXPECT_EQ(Int2String(-3), "-3");
}

// Inserted text is not searched again, so "a" to "aa" in "xax" gives "xaax" and does not loop. An
// empty pattern leaves the input as it is.
TEST(StringHelpersTest, ReplaceNeverSearchesInsertedText) {
  EXPECT_EQ(Replace("($DATA_DIR)a($DATA_DIR)", "($DATA_DIR)", "D/"), "D/aD/");
  EXPECT_EQ(Replace("xax", "a", "aa"), "xaax");
  EXPECT_EQ(Replace("abc", "z", "y"), "abc");
  EXPECT_EQ(Replace("abc", "", "y"), "abc");
}

// The runs alternate between digits and other bytes and start with whichever kind the string
// starts with. IsDigit takes only '0' to '9', so the byte 0x82, negative as a char, is not a
// digit.
TEST(StringHelpersTest, SplitDigitRunsAlternates) {
  struct Case {
    std::string s;
    Strings runs;
  } cases[] = {
      {"", {}},
      {"7", {"7"}},
      {"123", {"123"}},
      {"AB12", {"AB", "12"}},
      {"A1B22c", {"A", "1", "B", "22", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(SplitDigitRuns(c.s), c.runs);
  }
  EXPECT_TRUE(IsDigit('0'));
  EXPECT_TRUE(IsDigit('9'));
  EXPECT_FALSE(IsDigit('a'));
  EXPECT_FALSE(IsDigit('\x82'));
}

}  // namespace
