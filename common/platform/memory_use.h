#pragma once
// The count of the memory the process holds, against its memory budget. The
// programs' allocation hooks (their operator new, the bulk memory resource)
// report every block they take and give back; a block that would take the
// count past the budget is refused, so that the program can end by itself
// with a message before the system runs out of memory.
//
// The count is the process's, as its heap is. A thread adds its changes to
// the shared total only once they come to kBatch bytes either way, so threads
// do not contend on it: the total is right to within kBatch per thread, and a
// block of kBatch or more is checked at once. A thread that ends calls
// Settle() first (the workers of parallel.h do), or its last changes are lost
// from the count. Without a budget set, nothing is refused.

#include <cstddef>
#include <cstdint>

class cMemoryUse {
 public:
  static constexpr size_t kNoBudget = SIZE_MAX;
  static constexpr int64_t kBatch = int64_t{1} << 20;

  // Counts `bytes` taken by the calling thread: false, counting nothing,
  // when they would take the count past the budget.
  static bool Take(size_t bytes);
  // Counts `bytes` given back by the calling thread.
  static void Give(size_t bytes);
  // Adds the calling thread's changes not yet added to the total.
  static void Settle();

  // The budget from now on; kNoBudget for none.
  static void SetBudget(size_t bytes);
  static size_t Budget();
  // The total: every thread's changes as far as they were added to it.
  static int64_t Held();
};
