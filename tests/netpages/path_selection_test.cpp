// Selecting the paths through a net and cutting them into rows.

#include "netpages/path_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/netpages/test_units.h"

namespace {

// Joins the keys of each row, so a whole result compares as one vector.
std::vector<std::string> RowKeys(const cULList& rows) {
  std::vector<std::string> keys;
  for (const cUnitList& row : rows) keys.push_back(Keys(row));
  return keys;
}

class PathSelectionTest : public ::testing::Test {
 protected:
  // Makes units with only a KEY, owned by the fixture's arena for the whole test.
  cUnit* U(const std::string& key) { return units_.Make({{"KEY", key}}); }
  cTestUnits units_;
};

// Each path is cut at the first unit whose KEY equals the net's. The part before (reversed) and
// the part after each become a row led by the net, the before part first, and empty parts are
// dropped. A later repeat of the key stays inside the after part.
TEST_F(PathSelectionTest, CutsEveryPathAtTheNet) {
  cUnit* net = U("N");
  cUnit *p1 = U("P1"), *r1 = U("R1"), *p2 = U("P2"), *r2 = U("R2"), *p3 = U("P3"), *r3 = U("R3");
  const struct {
    const char* name;
    std::vector<cUnitList> paths;
    std::vector<std::string> rows;
  } cases[] = {
      {"before and after parts",
       {Row({net, p1, r1}), Row({r2, p2, net, p3, r3})},
       {"N P1 R1", "N P2 R2", "N P3 R3"}},
      {"a path without the net", {Row({r1, p1, r2})}, {}},
      {"ends with the net", {Row({r1, p1, net})}, {"N P1 R1"}},
      {"the net alone", {Row({net})}, {}},
      {"a second occurrence stays in the after part",
       {Row({p1, net, p2, net})},
       {"N P1", "N P2 N"}},
      {"an equal key on another unit counts", {Row({p1, U("N"), p2})}, {"N P1", "N P2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cULList paths;
    for (const cUnitList& p : c.paths) paths.Add(p);
    // The same rows must come out without the index and with the paths the index lists for "N".
    EXPECT_EQ(RowKeys(Add_PathList2Object(*net, paths)), c.rows);
    const cPathsByKey index(paths);
    EXPECT_EQ(RowKeys(Add_PathList2Object(*net, paths, index.PathsHolding("N"))), c.rows);
  }
}

TEST_F(PathSelectionTest, ReverseStopsAtAUnitWithoutKey) {
  cUnit *a = U("A"), *b = U("B"), *c = U("C");
  EXPECT_EQ(Keys(Reverse(Row({a, b, c}))), "C B A");
  // The keyless pin ends the reversal, so only C, which lies after it, is kept.
  EXPECT_EQ(Keys(Reverse(Row({a, units_.Make({{"TYPE", "Pin"}}), c}))), "C");
  EXPECT_TRUE(Reverse(cUnitList()).empty());
}

TEST_F(PathSelectionTest, IndexListsEachPathOnceInListOrder) {
  cUnit *a = U("A"), *b = U("B");
  cULList paths;
  paths.Add(Row({b, a, b}));
  paths.Add(Row({a}));
  paths.Add(Row({b}));
  const cPathsByKey index(paths);
  // Path 0 holds B twice yet is listed once, and the positions ascend.
  EXPECT_EQ(index.PathsHolding("B"), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(index.PathsHolding("A"), (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(index.PathsHolding("C").empty());
}

}  // namespace
