/*
 * Checks the parts table reader. DblQuart2Slash removes quotes and stores quoted commas as 0x02,
 * SplitTableRow picks a line's separator and splits it, TableLines cuts text into lines, and
 * ReadColumns parses six column numbers. _PFile2UA runs these over each line from the first data
 * line on and makes one pair list per row. The pair is a KEY unit from the prefixed reference,
 * then a unit with VALUE, MODEL, MAKER and IMP. PFile2UA does the same from a path.
 */
#include "import/part_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/unit_arena.h"
#include "tests/import/record_text.h"

namespace {

TEST(DblQuart2SlashTest, QuotesProtectCommas) {
  // An unclosed quote and everything after it stay as written, and a doubled quote only joins two
  // quoted pieces. Semicolons inside quotes stay as they are.
  struct Case {
    const char* line;
    const char* want;
  } cases[] = {
      {"R1,10k", "R1,10k"},
      {"\"R4\",\"1,5k\",X,Y,1",
       "R4,1\x02"
       "5k,X,Y,1"},
      {"\"a,b\"\"c,d\"",
       "a\x02"
       "bc\x02"
       "d"},
      {"\"\",x", ",x"},
      {"\"R5,10k,X,Y,1", "\"R5,10k,X,Y,1"},
      {"\"R7\",10k,\"X,Y,1", "R7,10k,\"X,Y,1"},
      {"a;\"b;c\"", "a;b;c"},
      {"\"", "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DblQuart2Slash(c.line), c.want);
  }
}

// The one splitter of table lines, which the chain's check of a table's
// header and lines uses too.
TEST(SplitTableRowTest, TheSeparatorIsChosenLineByLine) {
  // A line with any comma splits at commas, a line with only semicolons splits at semicolons, and
  // any other line gives no row. Empty fields at either end are kept.
  struct Case {
    std::string prepared;
    std::optional<char> separator;  // nothing: the line is ignored
    std::vector<std::string_view> fields;
  } cases[] = {
      {"R1,10k,X", ',', {"R1", "10k", "X"}},
      {"R2;4.7k", ';', {"R2", "4.7k"}},
      {"R9;a,b", ',', {"R9;a", "b"}},
      {",", ',', {"", ""}},
      {";x;", ';', {"", "x", ""}},
      {"J2;HDR 1x5\x02 2.54mm;1", ';', {"J2", "HDR 1x5\x02 2.54mm", "1"}},
      {"R3 10k", std::nullopt, {}},
      {"", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prepared);
    const std::optional<cTableRow> row = SplitTableRow(c.prepared);
    ASSERT_EQ(row.has_value(), c.separator.has_value());
    if (!row) continue;
    EXPECT_EQ(row->separator, *c.separator);
    EXPECT_EQ(row->fields, c.fields);
  }
}

TEST(TableLinesTest, TextLinesAfterTheMark) {
  // The mark is skipped only at the start, and "\r\n" and "\n" both end a line. A final "\r"
  // without "\n" stays, and text ending in "\n" gives no empty last line.
  EXPECT_EQ(TableLines("\xEF\xBB\xBF"
                       "a\r\nb\n\nc\r"),
            (std::vector<std::string_view>{"a", "b", "", "c\r"}));
  EXPECT_EQ(TableLines("a\xEF\xBB\xBF\n"), (std::vector<std::string_view>{"a\xEF\xBB\xBF"}));
}

TEST(ReadColumnsTest, SixDecimalIntegers) {
  // Each number may carry a sign, and text after the sixth is ignored. The order is start_gyo,
  // then the 0-based columns of reference, value, model, maker and IMP.
  const std::optional<cBomColumns> cols = cPartFile::ReadColumns("1 0 -1 +2 4 3 junk");
  ASSERT_TRUE(cols);
  EXPECT_EQ(cols->start_gyo, 1);
  EXPECT_EQ(cols->nref, 0);
  EXPECT_EQ(cols->nval, -1);
  EXPECT_EQ(cols->nmodel, 2);
  EXPECT_EQ(cols->nmaker, 4);
  EXPECT_EQ(cols->nimp, 3);
  // These are rejected: fewer than six numbers, a doubled or leading blank, a tab, a last number
  // with letters attached or with no digits, and a number too large to fit.
  for (const char* bad : {"", "1 0 1 2 3", "1  0 1 2 3 4", "1 0 1 2 3 x", "1 0 1 2 3 4x",
                          " 1 0 1 2 3 4", "1\t0 1 2 3 4", "1 0 1 2 3 -", "1 0 1 2 3 99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(cPartFile::ReadColumns(bad));
  }
}

class PartFileTest : public ::testing::Test {
 protected:
  // The pair lists read from `text`, one per line of text.
  std::string Read(const std::string& text, const char* numbers = "1 0 1 2 3 4",
                   const std::string& prefix = "BRD") {
    cULList list;
    // The result of ReadColumns is dereferenced, so numbers must parse; the pairs go to list in
    // line order.
    cPartFile::_PFile2UA(*cPartFile::ReadColumns(numbers), text, "bom.csv", prefix, arena_, &list);
    std::string out;
    for (const cUnitList& pair : list) out += ListText(pair) + "\n";
    return out;
  }
  cUnitArena arena_;
};

constexpr const char* kHeader = "Ref,Value,Model,Maker,Imp\n";

// The text that one row's pair list gives: the KEY unit, then the data unit with its four fields.
std::string Pair(const std::string& key, const std::string& value, const std::string& model,
                 const std::string& maker, const std::string& imp) {
  return ":{KEY=" + key + "<NotHit>;}|{VALUE=" + value + "<NotHit>;MODEL=" + model +
         "<NotHit>;MAKER=" + maker + "<NotHit>;IMP=" + imp + "<NotHit>;}\n";
}

TEST_F(PartFileTest, Rows) {
  struct Case {
    const char* name;
    std::string row;
    std::string want;
    const char* numbers = "1 0 1 2 3 4";
  } cases[] = {
      {"plain row", "R1,10k,RC0603,MK1,1", Pair("BRD.R1", "10k", "RC0603", "MK1", "1")},
      {"maker in the last column", "R1,10k,RC0603,1,MK1",
       Pair("BRD.R1", "10k", "RC0603", "MK1", "1"), "1 0 1 2 4 3"},
      {"semicolons without commas", "R2;4.7k;RC0402;MK1;0",
       Pair("BRD.R2", "4.7k", "RC0402", "MK1", "0")},
      {"no separator", "R3 10k", ""},
      {"empty line", "", ""},
      {"quoted comma", "\"R4\",\"1,5k\",X,Y,1",
       Pair("BRD.R4",
            "1\x02"
            "5k",
            "X", "Y", "1")},
      {"lone quote at the start", "\"R5,10k,X,Y,1", Pair("BRD.\"R5", "10k", "X", "Y", "1")},
      {"lone quote later", "\"R7\",10k,\"X,Y,1", Pair("BRD.R7", "10k", "\"X", "Y", "1")},
      {"short row", "R6,10k", Pair("BRD.R6", "10k", "", "", "")},
      {"cells are not trimmed", " R1,10k ", Pair("BRD. R1", "10k ", "", "", "")},
      {"one column for two fields", "R8,X", Pair("BRD.R8", "X", "X", "", ""), "1 0 1 1 -1 9"},
      {"a comma line ignores semicolons", "R9;a,b", Pair("BRD.R9;a", "b", "", "", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the header in front and start_gyo 1, only the case's row is read. A column given as -1
    // or past the row's end leaves its field empty, so "1 0 1 1 -1 9" fills MODEL from column 1
    // and leaves MAKER and IMP empty.
    EXPECT_EQ(Read(kHeader + c.row + "\n", c.numbers), c.want);
  }
}

TEST_F(PartFileTest, FirstDataLineAndPrefix) {
  const std::string table = "R1,a\r\nR2,b\r\nR3,c";
  // start_gyo is a 0-based line index: 2 skips R1 and R2, and a negative value reads from the
  // first line.
  EXPECT_EQ(Read(table, "2 0 1 2 3 4"), Pair("BRD.R3", "c", "", "", ""));
  EXPECT_EQ(Read(table, "-5 0 1 -1 -1 -1"), Pair("BRD.R1", "a", "", "", "") +
                                                Pair("BRD.R2", "b", "", "", "") +
                                                Pair("BRD.R3", "c", "", "", ""));
  // An empty prefix gives keys the table path as given.
  EXPECT_EQ(Read("R1,a", "0 0 1 2 3 4", ""), Pair("bom.csv.R1", "a", "", "", ""));
  // A prefix's commas are stored as the netlist reader stores them.
  EXPECT_EQ(Read("R1,a", "0 0 1 2 3 4", "A,B"), Pair("A\x02"
                                                     "B.R1",
                                                     "a", "", "", ""));
}

// A byte-order mark before the first line is skipped: a table without a
// header reads its first row as without the mark.
TEST_F(PartFileTest, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
  const std::string table = "R1,a\nR2,b\n";
  const std::string want = Pair("BRD.R1", "a", "", "", "") + Pair("BRD.R2", "b", "", "", "");
  EXPECT_EQ(Read("\xEF\xBB\xBF" + table, "0 0 1 -1 -1 -1"), want);
  // With the header and start_gyo 1, the mark sits on the header line, which is skipped either
  // way.
  EXPECT_EQ(Read("\xEF\xBB\xBF" + std::string(kHeader) + table), want);
}

TEST(PartFileLoadTest, MissingTableFailsWithItsReport) {
  cUnitArena arena;
  cULList list;
  const Status status =
      cPartFile::PFile2UA(arena, &list, "/nonexistent/bom.csv", "BRD", cBomColumns{});
  EXPECT_EQ(status.exit_code(), 1);
  EXPECT_EQ(status.out(),
            "[_PFile2UA] *** error  入力ファイル(/nonexistent/bom.csv)を開けません\n");
  EXPECT_EQ(status.err(), "Error: [_PFile2UA] *** error  入力ファイルを開けません\n");
  EXPECT_TRUE(list.empty());
}

}  // namespace
