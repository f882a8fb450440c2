#include "common/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(ParallelTest, PieceCountStaysWithinOneAndFourPerWorker) {
  EXPECT_EQ(PieceCount(0, 100), 1u);
  EXPECT_EQ(PieceCount(250, 100), 2u);
  EXPECT_EQ(PieceCount(250, 0), WorkerCount() * 4);
  EXPECT_EQ(PieceCount(size_t{1} << 40, 1), WorkerCount() * 4);
}

// The worker counts the tests force: one thread, and more than the machine
// may have.
constexpr size_t kForcedWorkers[] = {1, 16};

TEST(ParallelTest, WorkerCountFollowsTheAffinityMaskAndTheTestSeam) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  size_t first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(WorkerCount(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(WorkerCount(), std::min<size_t>(CPU_COUNT(&all), 8));

  const size_t natural = WorkerCount();
  for (size_t n : kForcedWorkers) {
    cWorkerCountForTests forced(n);
    EXPECT_EQ(WorkerCount(), n);
  }
  EXPECT_EQ(WorkerCount(), natural);
}

TEST(ParallelTest, ParallelForRunsEveryTaskOnce) {
  for (size_t workers : kForcedWorkers) {
    cWorkerCountForTests forced(workers);
    for (size_t n : {0u, 1u, 3u, 1000u}) {
      SCOPED_TRACE(std::to_string(n) + " tasks on " + std::to_string(workers));
      std::vector<std::atomic<int>> runs(n);
      ParallelFor(n, [&](size_t i) { ++runs[i]; });
      for (size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i], 1) << i;
    }
  }
}

TEST(ParallelTest, ParallelForRethrowsATasksException) {
  cWorkerCountForTests many(kForcedWorkers[1]);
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
    cWorkerCountForTests many(kForcedWorkers[1]);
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
  cWorkerCountForTests many(kForcedWorkers[1]);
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
                   1000, [](size_t, std::string& t) { t.assign(1, 'p'); }, take),
               std::runtime_error);
  EXPECT_EQ(taken, 5u);
}

// However calls nest, no more threads than WorkerCount() run tasks: a call
// made from a task runs on the task's thread.
TEST(ParallelTest, NestedCallsStartNoFurtherThreads) {
  cWorkerCountForTests four(4);
  std::mutex mutex;
  std::set<std::thread::id> seen;
  auto note = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    seen.insert(std::this_thread::get_id());
  };
  ParallelFor(16, [&](size_t) {
    ParallelFor(16, [&](size_t) { note(); });
    MakeInOrder(
        16, [&](size_t, std::string&) { note(); }, [](const std::string&) {});
  });
  EXPECT_LE(seen.size(), 4u);
  seen.clear();
  MakeInOrder(
      16, [&](size_t, std::string&) { ParallelFor(16, [&](size_t) { note(); }); },
      [&](const std::string&) {
        ParallelFor(16, [&](size_t) {
          note();
          // Long enough for any thread that the call starts to take a task.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
      });
  EXPECT_LE(seen.size(), 4u);
}

// Threads that cannot start (a process limit) are no failure: the work runs
// on those that did, the calling thread at least, with the same result.
TEST(ParallelTest, WorkRunsOnTheThreadsThatStart) {
  for (size_t startable : {0u, 1u, 3u}) {
    SCOPED_TRACE(startable);
    {
      cWorkerCountForTests limited(16, startable);
      std::vector<std::atomic<int>> runs(1000);
      ParallelFor(runs.size(), [&](size_t i) { ++runs[i]; });
      EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r == 1; }));
    }
    // A budget of its own, so that some of the makers start and the others
    // do not; the caller only takes.
    cWorkerCountForTests limited(16, startable);
    std::mutex mutex;
    std::set<std::thread::id> makers;
    std::string whole;
    MakeInOrder(
        500,
        [&](size_t i, std::string& text) {
          text = std::to_string(i) + ";";
          const std::lock_guard<std::mutex> lock(mutex);
          makers.insert(std::this_thread::get_id());
        },
        [&](const std::string& text) { whole += text; });
    std::string expected;
    for (size_t i = 0; i < 500; ++i) expected += std::to_string(i) + ";";
    EXPECT_EQ(whole, expected);
    EXPECT_LE(makers.size(), std::max<size_t>(startable, 1));
    EXPECT_EQ(makers.count(std::this_thread::get_id()), startable == 0 ? 1u : 0u);
  }
}

}  // namespace
