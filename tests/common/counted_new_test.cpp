// The programs' operator new and delete (linked into this test as into the
// programs), the bulk memory resource and the worker threads, counted
// against the memory budget.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/out_of_memory.h"
#include "common/parallel.h"
#include "common/platform/bulk_memory.h"
#include "common/platform/memory_use.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr std::align_val_t kAlign{256};

class CountedNewTest : public ::testing::Test {
 protected:
  void TearDown() override { cMemoryUse::SetBudget(cMemoryUse::kNoBudget); }

  // What the process holds, this thread's changes included.
  static int64_t HeldNow() {
    cMemoryUse::Settle();
    return cMemoryUse::Held();
  }
  // Sets the budget `room` bytes above what the process holds now.
  static void LeaveRoom(size_t room) {
    cMemoryUse::SetBudget(static_cast<size_t>(HeldNow()) + room);
  }
};

// Every form of new and delete, at sizes between the allocator's classes: a
// block given back with its size or without counts as it counted when taken.
TEST_F(CountedNewTest, EveryFormCountsItsBlockUntilItIsGivenBack) {
  using cTake = void* (*)(size_t);
  using cGive = void (*)(void*, size_t);
  const struct {
    const char* name;
    cTake take;
    cGive give;
  } forms[] = {
      {"new, delete", [](size_t n) { return ::operator new(n); },
       [](void* p, size_t) { ::operator delete(p); }},
      {"new, sized delete", [](size_t n) { return ::operator new(n); },
       [](void* p, size_t n) { ::operator delete(p, n); }},
      {"new[], delete[]", [](size_t n) { return ::operator new[](n); },
       [](void* p, size_t) { ::operator delete[](p); }},
      {"new[], sized delete[]", [](size_t n) { return ::operator new[](n); },
       [](void* p, size_t n) { ::operator delete[](p, n); }},
      {"aligned new, delete", [](size_t n) { return ::operator new(n, kAlign); },
       [](void* p, size_t) { ::operator delete(p, kAlign); }},
      {"aligned new, sized delete", [](size_t n) { return ::operator new(n, kAlign); },
       [](void* p, size_t n) { ::operator delete(p, n, kAlign); }},
      {"aligned new[], delete[]", [](size_t n) { return ::operator new[](n, kAlign); },
       [](void* p, size_t) { ::operator delete[](p, kAlign); }},
      {"aligned new[], sized delete[]", [](size_t n) { return ::operator new[](n, kAlign); },
       [](void* p, size_t n) { ::operator delete[](p, n, kAlign); }},
      {"nothrow new, delete", [](size_t n) { return ::operator new(n, std::nothrow); },
       [](void* p, size_t) { ::operator delete(p, std::nothrow); }},
      {"nothrow new[], delete[]", [](size_t n) { return ::operator new[](n, std::nothrow); },
       [](void* p, size_t) { ::operator delete[](p, std::nothrow); }},
      {"aligned nothrow new, delete",
       [](size_t n) { return ::operator new(n, kAlign, std::nothrow); },
       [](void* p, size_t) { ::operator delete(p, kAlign, std::nothrow); }},
      {"aligned nothrow new[], delete[]",
       [](size_t n) { return ::operator new[](n, kAlign, std::nothrow); },
       [](void* p, size_t) { ::operator delete[](p, kAlign, std::nothrow); }},
  };
  for (const auto& form : forms) {
    for (const size_t n :
         {size_t{0}, size_t{1}, size_t{17}, size_t{1000}, size_t{40000}, 3 * kMiB + 17}) {
      SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(n) + " bytes");
      const int64_t before = HeldNow();
      void* p = form.take(n);
      const int64_t during = HeldNow();
      form.give(p, n);
      const int64_t after = HeldNow();
      ASSERT_NE(p, nullptr);
      if (std::string_view(form.name).starts_with("aligned")) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<size_t>(kAlign), 0u);
      }
      EXPECT_GE(during - before, static_cast<int64_t>(n));
      EXPECT_LE(during - before, static_cast<int64_t>(n + n / 4 + 256));
      EXPECT_EQ(after, before);
    }
  }
}

// A block given back without its size is measured from the block itself,
// one with its size from the size: at every size, both count as the block
// counted when taken.
TEST_F(CountedNewTest, BlocksOfEverySizeCountTheSameWhenGivenBack) {
  std::vector<size_t> sizes;
  for (size_t n = 1; n <= 20000; ++n) sizes.push_back(n);
  for (size_t p = size_t{1} << 15; p <= size_t{1} << 26; p <<= 1) {
    for (size_t n : {p - 1, p, p + 1, p + p / 4 + 1, p + p / 2 - 1, p + p / 2 + 1}) {
      sizes.push_back(n);
    }
  }
  std::vector<size_t> wrong;
  for (const size_t n : sizes) {
    const int64_t before = HeldNow();
    ::operator delete(::operator new(n));
    const int64_t unsized = HeldNow();
    ::operator delete(::operator new(n), n);
    if (unsized != before || HeldNow() != before) wrong.push_back(n);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " sizes, the first " << wrong.front();
}

TEST_F(CountedNewTest, ABlockPastTheBudgetIsRefusedAndNotCounted) {
  LeaveRoom(64 * kMiB);
  const int64_t before = HeldNow();
  try {
    static_cast<void>(::operator new(128 * kMiB));
    ADD_FAILURE() << "a block past the budget was given";
  } catch (const cOutOfMemory& e) {
    EXPECT_EQ(e.cause(), cOutOfMemory::cCause::kBudget);
  }
  EXPECT_THROW(static_cast<void>(::operator new[](128 * kMiB, kAlign)), cOutOfMemory);
  EXPECT_EQ(::operator new(128 * kMiB, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](128 * kMiB, kAlign, std::nothrow), nullptr);
  EXPECT_THROW(std::vector<char>(128 * kMiB), std::bad_alloc);
  EXPECT_LT(std::abs(HeldNow() - before), 64 << 10);

  // Within the room, blocks are still given.
  const std::unique_ptr<char[]> within(new char[32 * kMiB]);
  EXPECT_NE(within, nullptr);
}

// Small blocks are counted a batch at a time: the budget refuses them once
// they pass it by no more than a batch.
TEST_F(CountedNewTest, SmallBlocksAddUpToTheBudget) {
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(64 * 1024);
  size_t taken = 0;
  LeaveRoom(8 * kMiB);
  try {
    while (taken < 64 * kMiB) {
      blocks.emplace_back(new char[1000]);
      taken += 1000;
    }
  } catch (const cOutOfMemory&) {
  }
  blocks.clear();
  EXPECT_GT(taken, 7 * kMiB);
  EXPECT_LE(taken, 8 * kMiB + static_cast<size_t>(cMemoryUse::kBatch));
}

// The workers add their changes before they end, so blocks they took and
// the caller gives back leave the count where it was; and a refusal on a
// worker reaches the caller.
TEST_F(CountedNewTest, WorkerThreadsAreCountedAndCarryTheRefusal) {
  const cWorkerCountForTests workers(16);
  std::vector<std::vector<char>> made(64);
  const int64_t before = HeldNow();
  ParallelFor(made.size(), [&](size_t i) { made[i].resize(300 << 10); });
  const int64_t during = HeldNow();
  for (std::vector<char>& m : made) std::vector<char>().swap(m);
  const int64_t after = HeldNow();
  EXPECT_GE(during - before, static_cast<int64_t>(made.size() * (300 << 10)));
  EXPECT_LT(std::abs(after - before), 64 << 10);

  LeaveRoom(16 * kMiB);
  const auto take = [&](size_t i) { made[i].resize(32 * kMiB); };
  EXPECT_THROW(ParallelFor(made.size(), take), cOutOfMemory);
  const auto make = [](size_t, std::string& text) { text.resize(32 * kMiB); };
  EXPECT_THROW(MakeInOrder(64, make, [](const std::string&) {}), cOutOfMemory);
}

TEST_F(CountedNewTest, BulkMemoryCounts) {
  cBulkMemoryResource bulk;
  const int64_t before = HeldNow();
  void* p = bulk.allocate(16 * kMiB, 64);
  EXPECT_EQ(HeldNow() - before, static_cast<int64_t>(16 * kMiB));
  bulk.deallocate(p, 16 * kMiB, 64);
  EXPECT_EQ(HeldNow(), before);

  LeaveRoom(8 * kMiB);
  EXPECT_THROW(static_cast<void>(bulk.allocate(16 * kMiB, 64)), cOutOfMemory);
  EXPECT_LT(std::abs(HeldNow() - before), 64 << 10);
}

}  // namespace
