/*
 * Tests cUnit, an ordered list of entries that each hold a category, a value and an act text,
 * where a missing value reads "NotHit". The tests check how setting, merging and removing entries
 * keep their places and their act text.
 */
#include "common/unit.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/keywords.h"

namespace {

using Entry = std::tuple<std::string, std::string, std::string>;  // cat, val, act

// Flattens the entries into tuples in their stored order, so a test can compare order as well as
// content.
std::vector<Entry> Entries(const cUnit& u) {
  std::vector<Entry> out;
  for (const cInfo& i : u.entries()) out.emplace_back(i.cat, i.val, i.act);
  return out;
}

TEST(UnitTest, NewUnitReadsNotHitForEveryCategory) {
  cUnit u;
  EXPECT_EQ(u.count(), 0);
  EXPECT_EQ(u.GetData("TYPE"), "NotHit");
  EXPECT_EQ(u.GetData(""), "NotHit");
  EXPECT_EQ(u.GetAct(), "");
}

// The first SetData appends an entry; later calls change only its value, so the act "a1" set
// between them survives.
TEST(UnitTest, SetDataAppendsOnceThenChangesInPlace) {
  cUnit u;
  u.SetData(kw::TYPE, "Pin");
  EXPECT_EQ(Entries(u), (std::vector<Entry>{{"TYPE", "Pin", "NotHit"}}));
  u.SetActData(kw::TYPE, "a1");
  u.SetData(kw::TYPE, "Net");
  EXPECT_EQ(Entries(u), (std::vector<Entry>{{"TYPE", "Net", "a1"}}));
}

// SetActData on a new category appends an entry whose value is "NotHit", so the count rises while
// GetData still reads the category as absent.
TEST(UnitTest, SetActDataOfNewCategoryStillReadsAbsent) {
  cUnit u;
  u.SetData("A", "1");
  u.SetActData("B", "attr");
  EXPECT_EQ(u.count(), 2);
  EXPECT_EQ(u.GetData("B"), "NotHit");
  EXPECT_EQ(Entries(u), (std::vector<Entry>{{"A", "1", "NotHit"}, {"B", "NotHit", "attr"}}));
}

// Case, a trailing blank and the empty name each make a separate category, giving four entries.
TEST(UnitTest, CategoriesAreComparedByteForByte) {
  cUnit u;
  u.SetData("key", "lower");
  u.SetData("KEY", "upper");
  u.SetData("KEY ", "blank");
  u.SetData("", "empty");
  EXPECT_EQ(u.count(), 4);
  EXPECT_EQ(u.GetData("key"), "lower");
  EXPECT_EQ(u.GetData("KEY"), "upper");
  EXPECT_EQ(u.GetData(""), "empty");
}

// AddRange overwrites the values of categories already present in place, so VALUE stays first, and
// appends new ones with their act text. The source is left unchanged, and adding a unit to itself
// changes nothing.
TEST(UnitTest, AddRangeKeepsExistingPlacesAndAppendsNewOnes) {
  cUnit u;
  u.SetData("KEY", "k");
  u.SetActData("KEY", "ka");
  u.SetData("VALUE", "10k");
  cUnit target;
  target.SetData("VALUE", "old");
  target.AddRange(u);
  EXPECT_EQ(Entries(target), (std::vector<Entry>{{"VALUE", "10k", "NotHit"}, {"KEY", "k", "ka"}}));
  EXPECT_EQ(u.count(), 2);

  const std::vector<Entry> before = Entries(target);
  target.AddRange(target);
  EXPECT_EQ(Entries(target), before);
}

// RemoveLast and Clear on an empty unit do nothing, and the unit can still be used after Clear.
TEST(UnitTest, ClearAndRemoveLast) {
  cUnit u;
  u.RemoveLast();
  u.Clear();
  EXPECT_EQ(u.count(), 0);
  u.SetData("A", "1");
  u.SetData("B", "2");
  u.RemoveLast();
  EXPECT_EQ(Entries(u), (std::vector<Entry>{{"A", "1", "NotHit"}}));
  u.Clear();
  EXPECT_TRUE(u.empty());
  u.SetData("C", "3");
  EXPECT_EQ(u.GetData("C"), "3");
}

}  // namespace
