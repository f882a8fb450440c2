#include "common/connection_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/unit.h"

namespace {

using Positions = std::vector<uint32_t>;

Positions Of(const cConIndex& index, const cUnit* u) {
  const std::span<const uint32_t> cons = index.Of(u);
  return Positions(cons.begin(), cons.end());
}

TEST(ConnectionIndexTest, ListsTheConnectionsOfEachUnitInListOrder) {
  cUnit a, b, c, lone;
  cConList cons;
  cons.Add(&b, &a, "b", "a");
  cons.Add(&a, &c, "a", "c");
  cons.Add(&c, &c, "c", "c");       // both ends one unit: listed once
  cons.Add(&a, nullptr, "a", "x");  // a connection not linked is passed over
  cons.Add(&b, &a, "b", "a");
  const cConIndex index(cons);
  EXPECT_EQ(Of(index, &a), (Positions{0, 1, 4}));
  EXPECT_EQ(Of(index, &b), (Positions{0, 4}));
  EXPECT_EQ(Of(index, &c), (Positions{1, 2}));
  EXPECT_EQ(Of(index, &lone), Positions{});
  EXPECT_TRUE(index.Has(&c));
  EXPECT_FALSE(index.Has(&lone));
  EXPECT_FALSE(index.Has(nullptr));
}

TEST(ConnectionIndexTest, SlotsInTheOrderOfFirstConnectionsAndTheirOtherEnds) {
  cUnit a, b, c;
  cConList cons;
  cons.Add(&b, &a, "b", "a");
  cons.Add(&c, &c, "c", "c");
  cons.Add(&a, &c, "a", "c");
  const cConIndex index(cons);
  ASSERT_EQ(index.slots(), 3u);
  const uint32_t sa = index.SlotOf(&a), sb = index.SlotOf(&b), sc = index.SlotOf(&c);
  EXPECT_EQ(sb, 0u);
  EXPECT_EQ(sa, 1u);
  EXPECT_EQ(sc, 2u);
  EXPECT_EQ(index.UnitOf(sa), &a);
  EXPECT_EQ(index.Across(0, sa), sb);
  EXPECT_EQ(index.Across(0, sb), sa);
  EXPECT_EQ(index.Across(1, sc), sc);
  EXPECT_EQ(index.Across(2, sc), sa);
  EXPECT_EQ(index.SlotOf(nullptr), cConIndex::kNoSlot);
}

}  // namespace
