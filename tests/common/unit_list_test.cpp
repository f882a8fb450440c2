/*
 * Tests cUnitList and its relatives. The lists hold pointers to units made by the fixture's arena,
 * and SearchUnit returns the first unit whose KEY matches; cKeyIndex must answer exactly as
 * SearchUnit does. The file also checks the arena's null unit, the reversed copy made by
 * CopyUAOrderReplace, and that cULList copies lists while their units stay shared.
 */
#include "common/unit_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/key_index.h"
#include "common/keywords.h"
#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_arena.h"

namespace {

// Every unit comes from arena_, so the lists in these tests hold only pointers to units that the
// fixture keeps.
class UnitListTest : public ::testing::Test {
 protected:
  // A unit with the given "KEY", or without one when `key` is null.
  cUnit* Unit(const char* key) {
    cUnit* u = arena_.New();
    if (key != nullptr) u->SetData(kw::KEY, key);
    return u;
  }

  cUnitArena arena_;
};

TEST_F(UnitListTest, SearchUnitFindsTheFirstMatchOrNothing) {
  cUnitList empty;
  EXPECT_EQ(empty.SearchUnit(kw::KEY, "a"), nullptr);
  EXPECT_EQ(empty.count(), 0);

  cUnit* a1 = Unit("a");
  cUnit* none1 = Unit(nullptr);
  cUnit* a2 = Unit("a");
  cUnit* none2 = Unit(nullptr);
  cUnitList list;
  for (cUnit* u : {a1, none1, a2, none2}) list.Add(u);
  EXPECT_EQ(list.SearchUnit(kw::KEY, "a"), a1);
  // A unit without KEY reads "NotHit", so a search for that text finds none1, the first keyless
  // unit. No unit has an empty KEY, so "" finds nothing.
  EXPECT_EQ(list.SearchUnit(kw::KEY, "NotHit"), none1);
  EXPECT_EQ(list.SearchUnit(kw::KEY, ""), nullptr);
  EXPECT_EQ(list.SearchUnit(kw::KEY, "b"), nullptr);
}

// The list mixes a duplicate "a", an empty key, keyless units and a literal "NotHit". The index
// must return the same first match, for example the keyless unit at index 1 for "NotHit", and must
// find nothing for "A".
TEST_F(UnitListTest, KeyIndexAnswersAsSearchUnit) {
  cUnitList list;
  for (const char* key :
       std::initializer_list<const char*>{"a", nullptr, "b", "a", "", nullptr, "NotHit"}) {
    list.Add(Unit(key));
  }
  const cKeyIndex index(list);
  for (const char* key : {"a", "b", "", "NotHit", "c", "A"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(index.Find(key), list.SearchUnit(kw::KEY, key));
  }
}

// The null unit holds exactly one entry: TYPE is "NULL".
TEST_F(UnitListTest, NullUnitOfTheArenaReadsTypeNull) {
  cUnit* u = arena_.NewNullUnit();
  EXPECT_EQ(u->GetData(kw::TYPE), "NULL");
  EXPECT_EQ(u->count(), 1);
}

// AddRange copies the pointers, duplicates included, so clearing `one` afterwards leaves all three
// in `two`.
TEST_F(UnitListTest, ListsShareUnitsWithoutOwningThem) {
  cUnit* a = Unit("a");
  cUnit* b = Unit("b");
  cUnitList one, two;
  one.Add(a);
  one.Add(b);
  one.Add(a);
  two.AddRange(one);
  one.RemoveLast();
  one.Clear();
  EXPECT_EQ(one.count(), 0);
  ASSERT_EQ(two.count(), 3);
  EXPECT_EQ(two[0], a);
  EXPECT_EQ(two[2]->GetData(kw::KEY), "a");
}

// CopyUAOrderReplace returns a new list with the same pointers in reverse order and leaves its
// input as it was.
TEST_F(UnitListTest, CopyUAOrderReplaceReversesAndShares) {
  EXPECT_TRUE(CopyUAOrderReplace(cUnitList()).empty());
  cUnitList path;
  std::vector<cUnit*> units{Unit("1"), Unit("2"), Unit("3")};
  for (cUnit* u : units) path.Add(u);
  const cUnitList reversed = CopyUAOrderReplace(path);
  EXPECT_EQ(std::vector<cUnit*>(reversed.begin(), reversed.end()),
            (std::vector<cUnit*>{units[2], units[1], units[0]}));
  EXPECT_EQ(path[0], units[0]);
}

// Add stores a copy of the list, so the later p.Add("b") is not seen and the count stays 1. The
// units are shared, so a's new VALUE is seen, and sysType is copied too.
TEST_F(UnitListTest, ULListAddCopiesTheListButSharesItsUnits) {
  cUnit* a = Unit("a");
  cUnitList p;
  p.sysType = "[osCount]";
  p.Add(a);
  cULList lists;
  lists.Add(p);
  p.Add(Unit("b"));
  a->SetData("VALUE", "seen");
  ASSERT_EQ(lists.count(), 1);
  EXPECT_EQ(lists[0].count(), 1);
  EXPECT_EQ(lists[0].sysType, "[osCount]");
  EXPECT_EQ(lists[0][0]->GetData("VALUE"), "seen");

  cULList copy;
  copy.AddRange(cULList());
  EXPECT_EQ(copy.count(), 0);
  copy.AddRange(lists);
  copy.AddList(std::move(p));
  EXPECT_EQ(copy.count(), 2);
  EXPECT_EQ(copy[1].count(), 2);
  // Removing from the copy does not touch `lists`, because AddRange copied its list.
  copy.RemoveLast();
  EXPECT_EQ(copy.count(), 1);
  EXPECT_EQ(lists.count(), 1);
}

}  // namespace
