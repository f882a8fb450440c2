// The order of the rows of a path tree.

#include "netpages/path_sort.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/netpages/test_units.h"

namespace {

// Identical rows compare neither way, so where each lands shows how the
// sort pairs its sub-lists.
TEST(PathSortTest, EqualRowsLandWhereThePairingPutsThem) {
  // Each case gives a count of identical rows and the input positions expected, in order, from
  // MergeSort.
  const struct {
    size_t rows;
    std::vector<size_t> order;  // input positions, from 1
  } cases[] = {
      {0, {}},
      {1, {1}},
      {2, {2, 1}},
      {3, {3, 2, 1}},
      {4, {4, 3, 2, 1}},
      {5, {4, 5, 3, 2, 1}},
      {8, {6, 8, 7, 4, 5, 3, 2, 1}},
  };
  cTestUnits units;
  cUnit* net = units.Net("N");
  cUnit* pin = units.Pin("U1", "1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    // Every row holds the same net and pin, so Compare finds no difference between any two.
    std::vector<cUnitList> rows(c.rows, Row({net, pin}));
    std::vector<const cUnitList*> input;
    for (const cUnitList& row : rows) input.push_back(&row);
    std::vector<size_t> order;
    // MergeSort hands back the input pointers, so subtracting the first row's address recovers
    // each position, counted from 1.
    for (const cUnitList* row : cSortMS::MergeSort(input)) order.push_back(row - &rows[0] + 1);
    EXPECT_EQ(order, c.order);
  }
}

class RowOrderTest : public ::testing::Test {
 protected:
  // The rows [net, pin, part] of `pins` of one part, sorted; their pins.
  std::vector<std::string> SortedPins(const std::vector<std::string>& pins) {
    // Every row shares this net and part, and only the pin differs.
    cUnit* net = units_.Net("N");
    cUnit* part = units_.Part("U1", "IC");
    cULList rows;
    for (const std::string& p : pins) rows.Add(Row({net, units_.Pin("U1", p), part}));
    std::vector<std::string> sorted;
    // The pin sits at index 1 of each sorted row.
    for (const cUnitList& row : SortPathList(rows)) sorted.push_back(row[1]->GetData("PIN"));
    return sorted;
  }
  cTestUnits units_;
};

TEST_F(RowOrderTest, PinsOfOnePartInNaturalOrder) {
  // Digits alone compare by number, so 9 comes before 10. Letters then digits compare the letters
  // first and then the number, so A9 comes before A10, which comes before B1.
  EXPECT_EQ(SortedPins({"10", "9", "2", "1"}), (std::vector<std::string>{"1", "2", "9", "10"}));
  EXPECT_EQ(SortedPins({"B1", "A10", "A9", "A2"}),
            (std::vector<std::string>{"A2", "A9", "A10", "B1"}));
  // Shapes other than digits alone or letters then digits compare as texts.
  EXPECT_EQ(SortedPins({"A1B", "A10B", "-3"}), (std::vector<std::string>{"-3", "A10B", "A1B"}));
}

// Each case gives the expected answer of both pin comparisons under "up", where true means me goes
// first.
TEST(PinCompareTest, MixedShapes) {
  cTestUnits units;
  const struct {
    std::string me, you;
    bool alpha_num, num;  // SwapUnit_PinAlphaNum and SwapUnit_PinNum, "up"
  } cases[] = {
      {"A2", "A10", true, false}, {"A10", "A2", false, false},
      {"A2", "B1", true, false},  {"A2", "A", false, false},  // a missing number run reads 0
      {"A", "A2", true, false},   {"A2", "3", false, true},   // "A" after "3" as text; "A2" reads 0
      {"3", "A2", true, false},  // "3" before "A"; "A2" reads 0, after 3
      {"3", "10", false, true},  // as texts "3" comes after "10"
      {"x", "1", false, true},   // no number: 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.me + " " + c.you);
    const cUnit* me = units.Make({{"PIN", c.me}});
    const cUnit* you = units.Make({{"PIN", c.you}});
    // SwapUnit_PinAlphaNum puts A2 before A10 by their numbers, while SwapUnit_PinNum reads 0 for
    // both and so answers false.
    EXPECT_EQ(SwapUnit_PinAlphaNum(*me, *you, "up"), c.alpha_num);
    EXPECT_EQ(SwapUnit_PinNum(*me, *you, "up"), c.num);
    // In every case here, a direction other than "up" makes SwapUnit_PinNum answer false.
    EXPECT_FALSE(SwapUnit_PinNum(*me, *you, "sideways"));
  }
}

TEST(SwapUnitTest, DecidesAtTheFirstDifferentKey) {
  cTestUnits u;
  cUnit* net = u.Net("N");
  cUnit* net2 = u.Net("N2");
  cUnit* pin_u = u.Pin("U1", "1");
  cUnit* pin_r = u.Pin("R1", "1");
  cUnit* pin_r2 = u.Pin("R2", "1");
  cUnit* part_u = u.Part("U1", "U");
  cUnit* part_r = u.Part("R1", "R");
  cUnit* part_r2 = u.Part("R2", "R");
  cUnit* part_ic = u.Part("IC1", "IC");
  // At differing pins, the RTYPE of the part after each decides in descending text order (U before
  // R, R before IC); equal kinds fall to the next unit's key, ascending. Otherwise Ref goes before
  // Pin before Net, and a row that is a prefix of the other goes after it.
  const struct {
    const char* name;
    cUnitList me, you;
    bool before;
  } cases[] = {
      {"next part kind descending", Row({net, pin_u, part_u}), Row({net, pin_r, part_r}), true},
      {"R before IC", Row({net, pin_r, part_r}), Row({net, pin_u, part_ic}), true},
      {"equal kinds: next key ascending", Row({net, pin_r, part_r}), Row({net, pin_r2, part_r2}),
       true},
      {"next key ascending, reversed", Row({net, pin_r2, part_r2}), Row({net, pin_r, part_r}),
       false},
      {"a pin at the row's end reads an empty kind", Row({net, pin_r}), Row({net, pin_u, part_u}),
       false},
      {"Ref before Pin", Row({net, part_u}), Row({net, pin_u}), true},
      {"Pin before Net", Row({net, pin_u}), Row({net, net2}), true},
      {"two nets: neither", Row({net, net2}), Row({net, u.Net("N3")}), false},
      {"longer row first", Row({net, pin_u, part_u}), Row({net, pin_u}), true},
      {"shorter row after", Row({net, pin_u}), Row({net, pin_u, part_u}), false},
      {"identical rows: neither", Row({net, pin_u}), Row({net, pin_u}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compare answers true only when me goes first, so identical rows and two nets give false.
    EXPECT_EQ(cSortMS::Compare(c.me, c.you), c.before);
  }
}

TEST(SortPathListTest, SortsCopiesSharingTheUnits) {
  cTestUnits u;
  cUnit* net = u.Net("N");
  cULList rows;
  // Four rows from one net, through pins of U1 and R1.
  rows.Add(Row({net, u.Pin("R1", "1"), u.Part("R1", "R")}));
  rows.Add(Row({net, u.Pin("U1", "2"), u.Part("U1", "U")}));
  rows.Add(Row({net, u.Pin("U1", "1")}));
  rows.Add(Row({net, u.Pin("U1", "1"), u.Part("U1", "U")}));
  const cULList sorted = SortPathList(rows);
  std::vector<std::string> keys;
  for (const cUnitList& row : sorted) keys.push_back(Keys(row));
  // The U1 rows come before the R1 row. The U1.1 row that goes on to its part comes before the one
  // ending at the pin, and both come before U1.2.
  EXPECT_EQ(keys, (std::vector<std::string>{"N U1.1 U1", "N U1.1", "N U1.2 U1", "N R1.1 R1"}));
  // The sorted rows point at the same units as the input rows.
  EXPECT_EQ(sorted[0][0], net);
  // An empty list sorts to an empty list.
  EXPECT_TRUE(SortPathList(cULList()).empty());
}

}  // namespace
