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
  cons.Add(&a, nullptr, "a", "x");  // an end not linked is passed over
  cons.Add(&b, &a, "b", "a");
  const cConIndex index(cons);
  EXPECT_EQ(Of(index, &a), (Positions{0, 1, 3, 4}));
  EXPECT_EQ(Of(index, &b), (Positions{0, 4}));
  EXPECT_EQ(Of(index, &c), (Positions{1, 2}));
  EXPECT_EQ(Of(index, &lone), Positions{});
  EXPECT_TRUE(index.Has(&c));
  EXPECT_FALSE(index.Has(&lone));
  EXPECT_FALSE(index.Has(nullptr));
}

}  // namespace
