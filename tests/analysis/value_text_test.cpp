/*
 * Tests the value-text helpers. Org2NumStrFromLeft splits a value into its number and unit texts,
 * StringNumSiki applies an operation to a number text, StringNum2UnitConv scales a value by its
 * unit, and StringNumCompare compares two values. An empty value is expected to write
 * kEmptyValueBox to the error stream, and every other input must leave the stream empty.
 */
#include "analysis/value_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const std::string kEmptyValueBox =
    "Error: [Org2NumStrFromLeft(string* org, string* right)] *** error  異常発生\n";

// The split falls after the last digit, so "4K7" and "x5", which end in a digit, keep all of their
// text as the number. A text with no digit keeps its first character as the number, so "NotHit"
// gives "N" and "otHit".
TEST(ValueTextTest, Org2NumStrFromLeftSplitsAfterTheLastDigit) {
  struct Case {
    std::string org, num, unit;
  } cases[] = {{"4.7K", "4.7", "K"}, {"10k", "10", "k"},    {"2.2uF", "2.2", "uF"},
               {"4K7", "4K7", ""},   {"100R", "100", "R"},  {"NotHit", "N", "otHit"},
               {"K", "K", ""},       {"abc", "a", "bc"},    {"5K", "5", "K"},
               {"x5", "x5", ""},     {"1.5M2", "1.5M2", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.org);
    // `right` starts as "old" so that the cases expecting an empty unit prove it is overwritten.
    std::string org = c.org, right = "old";
    std::ostringstream err;
    Org2NumStrFromLeft(&org, &right, err);
    EXPECT_EQ(org, c.num);
    EXPECT_EQ(right, c.unit);
    EXPECT_EQ(err.str(), "");
  }
}

TEST(ValueTextTest, Org2NumStrFromLeftReportsAnEmptyTextAndLeavesBoth) {
  std::string org, right = "old";
  std::ostringstream err;
  Org2NumStrFromLeft(&org, &right, err);
  EXPECT_EQ(org, "");
  EXPECT_EQ(right, "old");
  EXPECT_EQ(err.str(), kEmptyValueBox);
}

// `siki` is either a factor or "++"/"--", which add or take 1. The result is rounded to six
// significant digits: "1234567" becomes "1234570", "9.999995" becomes "10", and 1.23457e11 is
// printed in full. A leading blank and "1e3" both read as numbers.
TEST(ValueTextTest, StringNumSikiWritesSixSignificantDigitsWithoutExponent) {
  struct Case {
    std::string buf, siki, out;
  } cases[] = {{"1", "1000000", "1000000"},
               {"1.5", "1000000", "1500000"},
               {"4.7", "0.000001", "0.0000047"},
               {"4.7", "1000", "4700"},
               {"4.7", "1", "4.7"},
               {"1234567", "1", "1234570"},
               {"0.1", "3", "0.3"},
               {"2", "++", "3"},
               {"2", "--", "1"},
               {"-2.5", "2", "-5"},
               {" 7", "2", "14"},
               {"1e3", "2", "2000"},
               {"123456789", "1000", "123457000000"},
               {"9.999995", "1", "10"},
               {"0.00000012345678", "1", "0.000000123457"},
               {"0", "5", "0"},
               // A text without a number at its start reads as 0.
               {"x", "1000", "0"},
               {"", "1000", "0"},
               {"5", "abc", "0"},
               {".", "1", "0"},
               {"-", "1", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buf + " " + c.siki);
    EXPECT_EQ(StringNumSiki(c.buf, c.siki), c.out);
  }
}

// "M" and "m" both scale by a million and "u"/"U" by a millionth. An unknown unit such as "nF",
// "KK" or "otHit" leaves just the number text. A text ending in a digit ("4K7") comes back
// unchanged, and a number part that is not numeric ("xK") gives "0".
TEST(ValueTextTest, StringNum2UnitConvScalesByTheUnitAfterTheLastDigit) {
  struct Case {
    std::string org, out;
  } cases[] = {{"4.7K", "4700"},       {"10k", "10000"},    {"1M", "1000000"}, {"2.2m", "2200000"},
               {"2.2uF", "0.0000022"}, {"3UF", "0.000003"}, {"100", "100"},    {"100R", "100"},
               {"4K7", "4K7"},         {"K", "K"},          {"NotHit", "N"},   {"xK", "0"},
               {"10nF", "10"},         {"1.5KK", "1.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.org);
    std::ostringstream err;
    EXPECT_EQ(StringNum2UnitConv(c.org, err), c.out);
    EXPECT_EQ(err.str(), "");
  }
  std::ostringstream err;
  EXPECT_EQ(StringNum2UnitConv("", err), "");
  EXPECT_EQ(err.str(), kEmptyValueBox);
}

// The result is 1 when `me` is the smaller value, 0 when the two are equal and -1 when `me` is
// larger. Fractions are dropped, so "4.7" equals "4" and "2.2uF" equals "0". "4K7" reads as 4,
// which is below "1K".
TEST(ValueTextTest, StringNumCompareComparesWholeNumbersInBaseUnits) {
  struct Case {
    std::string me, you;
    int result;
  } cases[] = {{"1K", "4.7K", 1},
               {"1K", "1000", 0},
               {"1K", "999", -1},
               {"1K", "1M", 1},
               {"1K", "10M", 1},
               {"4.7", "4", 0},
               {"2.2uF", "0", 0},
               {"1K", "1k", 0},
               {"1K", "4K7", -1},
               {"-5", "5", 1},
               {"1K", " 1000", 0},
               // A value without a number reads as 0, so a missing one is below any
               // positive threshold.
               {"1K", "NotHit", -1},
               {"0", "NotHit", 0},
               {"1K", "abc", -1},
               // Beyond 32 bits: the nearest limit.
               {"3000M", "2147483647", 0},
               {"1K", "99999999999", 1},
               {"-99999999999", "-2147483648", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.me + " / " + c.you);
    std::ostringstream err;
    EXPECT_EQ(StringNumCompare(c.me, c.you, err), c.result);
    EXPECT_EQ(err.str(), "");
  }
}

TEST(ValueTextTest, StringNumCompareOfAnEmptyValueReportsItAndGoesOn) {
  std::ostringstream err;
  // The empty value is reported, then reads as 0, which puts it below "1K".
  EXPECT_EQ(StringNumCompare("1K", "", err), -1);
  EXPECT_EQ(err.str(), kEmptyValueBox);
}

}  // namespace
