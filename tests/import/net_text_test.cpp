/*
 * Checks the netlist text helpers: splitting a reference into its kind and number, trimming blanks
 * with a default or given list, and replacing one byte with another.
 */
#include "import/net_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NetTextTest, ReferenceKindAndNumber) {
  struct Case {
    const char* ref;
    const char* type;
    const char* num;
  } cases[] = {
      {"U12", "U", "12"}, {"R1A", "R", "1A"}, {"TP", "TP", ""},
      {"", "", ""},       {"7", "", "7"},     {"IC3B2", "IC", "3B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    // The kind is the letters before the first digit, and the number is everything from that digit
    // on, so "IC3B2" gives "IC" and "3B2", and "TP" has an empty number.
    EXPECT_EQ(Ref2RefType(c.ref), c.type);
    EXPECT_EQ(Ref2RefNum(c.ref), c.num);
  }
}

TEST(NetTextTest, Trims) {
  EXPECT_EQ(trim(" \t\v\r\n100n \t\r\n\v"), "100n");
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(trim(" a b "), "a b");
  EXPECT_EQ(trim("\f1\f"), "\f1\f");  // form feed is not in the default list
  // A second argument takes the place of the default list.
  EXPECT_EQ(trim("xxaxx", "x"), "a");
  EXPECT_EQ(TrimLeft("  \ta "), "\ta ");
  EXPECT_EQ(TrimRight(" a\t  "), " a\t");
  EXPECT_EQ(TrimLeft("   "), "");
  EXPECT_EQ(TrimRight("   "), "");
}

TEST(NetTextTest, ReplacesSingleBytes) {
  EXPECT_EQ(Replace("U1.1,U2.1 ,", ',', ' '), "U1.1 U2.1  ");
  EXPECT_EQ(Replace("a,b", 'x', 'y'), "a,b");
  EXPECT_EQ(Replace(std::string_view("1,5k"), ',', '\x02'),
            "1\x02"
            "5k");
}

}  // namespace
