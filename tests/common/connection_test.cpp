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
  EXPECT_TRUE(source[0].again);
}

}  // namespace
