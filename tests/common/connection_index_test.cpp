#include "common/connection_index.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/unit.h"

namespace {

// The connections of a unit: their positions in the list, each with the
// unit at its other end.
using Links = std::vector<std::pair<uint32_t, const cUnit*>>;

Links Of(const cConIndex& index, const cUnit* u) {
  Links out;
  const uint32_t slot = index.SlotOf(u);
  if (slot == cConIndex::kNoSlot) return out;
  for (const cConIndex::cLink& link : index.LinksOf(slot)) {
    out.emplace_back(link.con, index.UnitOf(link.other));
  }
  return out;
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
  EXPECT_EQ(Of(index, &a), (Links{{0, &b}, {1, &c}, {4, &b}}));
  EXPECT_EQ(Of(index, &b), (Links{{0, &a}, {4, &a}}));
  EXPECT_EQ(Of(index, &c), (Links{{1, &a}, {2, &c}}));
  EXPECT_EQ(Of(index, &lone), Links{});
  EXPECT_TRUE(index.Has(&c));
  EXPECT_FALSE(index.Has(&lone));
  EXPECT_FALSE(index.Has(nullptr));
}

TEST(ConnectionIndexTest, SlotsInTheOrderOfTheUnitsFirstConnections) {
  cUnit a, b, c;
  cConList cons;
  cons.Add(&b, &a, "b", "a");
  cons.Add(&c, &c, "c", "c");
  cons.Add(&a, &c, "a", "c");
  const cConIndex index(cons);
  ASSERT_EQ(index.slots(), 3u);
  EXPECT_EQ(index.SlotOf(&b), 0u);
  EXPECT_EQ(index.SlotOf(&a), 1u);
  EXPECT_EQ(index.SlotOf(&c), 2u);
  EXPECT_EQ(index.UnitOf(1), &a);
  EXPECT_EQ(index.SlotOf(nullptr), cConIndex::kNoSlot);
}

}  // namespace
