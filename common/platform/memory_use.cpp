// The count is the one piece of process-wide state that cannot be passed
// along: operator new is called from everywhere, before main and on every
// thread. Each thread keeps its changes in a variable of its own and adds
// them to the shared total only once they come to kBatch bytes, so the
// common case costs an addition and a comparison, and the shared atomic is
// touched about once per MiB that a thread takes or gives back.

#include "common/platform/memory_use.h"

#include <atomic>
#include <utility>

namespace {

constinit std::atomic<int64_t> held{0};
constinit std::atomic<size_t> budget{cMemoryUse::kNoBudget};
// The calling thread's changes not yet added to `held`.
constinit thread_local int64_t unsettled = 0;

// Adds the thread's changes to the total: false when the total is then past
// the budget, and then the last `bytes` taken are not counted.
bool AddToTotal(int64_t bytes) {
  const int64_t change = std::exchange(unsettled, 0);
  const int64_t total = held.fetch_add(change, std::memory_order_relaxed) + change;
  if (total <= 0 || static_cast<uint64_t>(total) <= budget.load(std::memory_order_relaxed)) {
    return true;
  }
  held.fetch_sub(bytes, std::memory_order_relaxed);
  return false;
}

}  // namespace

bool cMemoryUse::Take(size_t bytes) {
  // No block is this large (the system refuses it first); the cap keeps the
  // sums far from overflowing.
  constexpr size_t kLargest = size_t{1} << 60;
  const int64_t n = static_cast<int64_t>(bytes < kLargest ? bytes : kLargest);
  unsettled += n;
  return unsettled < kBatch || AddToTotal(n);
}

void cMemoryUse::Give(size_t bytes) {
  unsettled -= static_cast<int64_t>(bytes);
  if (unsettled <= -kBatch) Settle();
}

void cMemoryUse::Settle() {
  held.fetch_add(std::exchange(unsettled, 0), std::memory_order_relaxed);
}

void cMemoryUse::SetBudget(size_t bytes) { budget.store(bytes, std::memory_order_relaxed); }

size_t cMemoryUse::Budget() { return budget.load(std::memory_order_relaxed); }

int64_t cMemoryUse::Held() { return held.load(std::memory_order_relaxed); }
