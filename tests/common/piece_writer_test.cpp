#include "common/piece_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

TEST(PieceWriterTest, CutIntoPiecesEndsAPieceOnceItsWeightIsReached) {
  struct Case {
    std::vector<size_t> weights;
    size_t per_piece;
    std::vector<size_t> starts;
  };
  const Case cases[] = {
      {{}, 3, {0}},
      {{1, 1, 1, 1, 1, 1, 1}, 3, {0, 3, 6, 7}},
      {{1, 1, 1, 1, 1, 1}, 3, {0, 3, 6}},
      {{1, 5, 0, 1, 1}, 3, {0, 2, 5}},
      {{0, 0, 2}, 0, {0, 1, 2, 3}},
      {{2, 2}, 100, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.weights) + " per " + std::to_string(c.per_piece));
    EXPECT_EQ(CutIntoPieces(c.weights.size(), c.per_piece,
                            [&](size_t i) { return c.weights[i]; }),
              c.starts);
  }
}

}  // namespace
