#pragma once
// The count of the memory the process holds, against its memory budget. The
// programs' allocation hooks (their operator new, the bulk memory resource)
// report every block they take and give back; a block that would take the
// count past the budget is refused, so that the program can end by itself
// with a message before the system runs out of memory.
//
// The count is the process's, as its heap is. A thread adds its changes to
// the shared total only once they come to kBatch bytes either way, so threads
// do not contend on it: the total is right to within kBatch per thread, and
// the budget may be passed by as much. A thread that ends calls
// Settle() first (the workers of parallel.h do), or its last changes are lost
// from the count. Without a budget set, nothing is refused.
//
// The process's address space limit (RLIMIT_AS) would be no such budget:
// jemalloc and the threads' stacks reserve far more address space than they
// use, mapped project files count there though the system can drop their
// pages, and a refusal would come from any mapping, the C library's own
// among them, as a failure that tells nothing of a budget.

#include <cstddef>
#include <cstdint>

class cMemoryUse {
 public:
  static constexpr size_t kNoBudget = SIZE_MAX;
  static constexpr int64_t kBatch = int64_t{1} << 20;

  // Counts `bytes` taken by the calling thread: false, counting nothing,
  // when they would take the count past the budget. Inline: operator new
  // calls it for every block.
  static bool Take(size_t bytes) {
    const int64_t n = static_cast<int64_t>(bytes < kLargest ? bytes : kLargest);
    unsettled_ += n;
    return unsettled_ < kBatch || AddToTotal(n);
  }
  // Counts `bytes` given back by the calling thread.
  static void Give(size_t bytes) {
    unsettled_ -= static_cast<int64_t>(bytes);
    if (unsettled_ <= -kBatch) Settle();
  }
  // Adds the calling thread's changes not yet added to the total.
  static void Settle();

  // The budget from now on; kNoBudget for none.
  static void SetBudget(size_t bytes);
  static size_t Budget();
  // The total: every thread's changes as far as they were added to it.
  static int64_t Held();

 private:
  // No block is this large (the system refuses it first); the cap keeps the
  // sums far from overflowing.
  static constexpr size_t kLargest = size_t{1} << 60;

  // Adds the thread's changes to the total: false when the total is then
  // past the budget, and then the last `bytes` taken are not counted.
  static bool AddToTotal(int64_t bytes);

  // The calling thread's changes not yet added to the total.
  static constinit inline thread_local int64_t unsettled_ = 0;
};
