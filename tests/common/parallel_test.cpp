#include "common/parallel.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(ParallelTest, PieceCountStaysWithinOneAndFourPerWorker) {
  EXPECT_EQ(PieceCount(0, 100), 1u);
  EXPECT_EQ(PieceCount(250, 100), 2u);
  EXPECT_EQ(PieceCount(250, 0), WorkerCount() * 4);
  EXPECT_EQ(PieceCount(size_t{1} << 40, 1), WorkerCount() * 4);
}

TEST(ParallelTest, ParallelForRunsEveryTaskOnce) {
  for (size_t n : {0u, 1u, 3u, 1000u}) {
    SCOPED_TRACE(n);
    std::vector<std::atomic<int>> runs(n);
    ParallelFor(n, [&](size_t i) { ++runs[i]; });
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i], 1) << i;
  }
}

TEST(ParallelTest, ParallelForRethrowsATasksException) {
  EXPECT_THROW(ParallelFor(100,
                           [](size_t i) {
                             if (i == 37) throw std::runtime_error("piece 37");
                           }),
               std::runtime_error);
}

// Pieces of uneven size, made out of order, still arrive in order and whole.
TEST(ParallelTest, MakeInOrderHandsPiecesOverInOrder) {
  for (size_t n : {0u, 1u, 2u, 500u}) {
    SCOPED_TRACE(n);
    std::string whole;
    MakeInOrder(
        n,
        [](size_t i, std::string& text) {
          EXPECT_TRUE(text.empty());
          text.assign(i % 7 * 1000, 'x');
          text += std::to_string(i) + ";";
        },
        [&](const std::string& text) { whole += text; });
    std::string expected;
    for (size_t i = 0; i < n; ++i)
      expected += std::string(i % 7 * 1000, 'x') + std::to_string(i) + ";";
    EXPECT_EQ(whole, expected);
  }
}

TEST(ParallelTest, MakeInOrderStopsOnAnException) {
  auto make = [](size_t i, std::string& text) {
    if (i == 300) throw std::runtime_error("make");
    text = "piece";
  };
  EXPECT_THROW(MakeInOrder(1000, make, [](const std::string&) {}), std::runtime_error);
  size_t taken = 0;
  auto take = [&](const std::string&) {
    if (++taken == 5) throw std::runtime_error("take");
  };
  EXPECT_THROW(MakeInOrder(
                   1000, [](size_t, std::string& t) { t = "p"; }, take),
               std::runtime_error);
  EXPECT_EQ(taken, 5u);
}

}  // namespace
