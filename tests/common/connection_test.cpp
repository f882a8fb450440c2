/*
 * Tests cConList: a new list is empty; Add appends and clears the again mark; AddRange copies keys
 * but keeps ends only when both are set. It also checks that ClearAgain and InitAgain reach every
 * connection and every unit at either end.
 */
#include "common/connection.h"

#include <gtest/gtest.h>

#include "common/unit.h"

namespace {

TEST(ConnectionTest, NewListIsEmpty) {
  cConList cons;
  EXPECT_EQ(cons.count(), 0);
  EXPECT_EQ(cons.begin(), cons.end());
}

TEST(ConnectionTest, AddAppendsWithTheMarkCleared) {
  cUnit a, b;
  cConList cons;
  cons.Add(&a, &b, "ka", "kb");
  // The again mark is passed as true here, but Add stores it cleared.
  cons.Add(cCon{&b, &a, "kb", "ka", true});
  cons.Add(&a, &b, "ka", "kb");
  ASSERT_EQ(cons.count(), 3);
  EXPECT_EQ(cons[0].A, &a);
  EXPECT_EQ(cons[0].B, &b);
  EXPECT_EQ(cons[1].GetKeyA(), "kb");
  EXPECT_FALSE(cons[1].again);
  EXPECT_EQ(cons[2].GetKeyB(), "kb");
}

TEST(ConnectionTest, AddRangeCopiesEndsOnlyInPairsAndNeverTheMark) {
  cUnit a, b;
  cConList source;
  source.Add(&a, &b, "ka", "kb");
  // Half-linked and unlinked rows come through AddRange with both ends null but with their keys.
  source.Add(&a, nullptr, "ka", "x");
  source.Add(nullptr, &b, "y", "kb");
  source.Add(nullptr, nullptr, "", "");
  source[0].again = true;

  cConList copy;
  copy.AddRange(source);
  ASSERT_EQ(copy.count(), 4);
  EXPECT_EQ(copy[0].A, &a);
  EXPECT_EQ(copy[0].B, &b);
  EXPECT_FALSE(copy[0].again);
  for (size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copy[i].A, nullptr);
    EXPECT_EQ(copy[i].B, nullptr);
    EXPECT_EQ(copy[i].keyA, source[i].keyA);
    EXPECT_EQ(copy[i].keyB, source[i].keyB);
  }
  // AddRange leaves the source's marks as they were.
  EXPECT_TRUE(source[0].again);
}

TEST(ConnectionTest, ClearAgainAndInitAgainTouchEveryConnection) {
  cUnit a, b, c;
  c.SetData("Passed", "True");
  a.SetData("X", "1");
  cConList cons;
  cons.Add(&b, &a, "b", "a");
  cons.Add(&c, &b, "c", "b");
  cons.Add(&a, nullptr, "a", "");
  cons[0].again = true;
  cons[2].again = true;
  cons.ClearAgain();
  for (const cCon& con : cons) EXPECT_FALSE(con.again);

  // The unit a gets a new entry at its end with act "NotHit". The unit c already had "Passed", so
  // that entry is overwritten and its count stays 1.
  cons.InitAgain("Passed", "False");
  EXPECT_EQ(a.GetData("Passed"), "False");
  EXPECT_EQ(a.entries().back().cat, "Passed");  // appended after its own entries
  EXPECT_EQ(a.entries().back().act, "NotHit");
  EXPECT_EQ(b.GetData("Passed"), "False");
  EXPECT_EQ(c.GetData("Passed"), "False");
  EXPECT_EQ(c.count(), 1);
}

}  // namespace
