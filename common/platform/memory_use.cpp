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

}  // namespace

bool cMemoryUse::AddToTotal(int64_t bytes) {
  const int64_t change = std::exchange(unsettled_, 0);
  const int64_t total = held.fetch_add(change, std::memory_order_relaxed) + change;
  if (total <= 0 || static_cast<uint64_t>(total) <= budget.load(std::memory_order_relaxed)) {
    return true;
  }
  held.fetch_sub(bytes, std::memory_order_relaxed);
  return false;
}

void cMemoryUse::Settle() {
  held.fetch_add(std::exchange(unsettled_, 0), std::memory_order_relaxed);
}

void cMemoryUse::SetBudget(size_t bytes) { budget.store(bytes, std::memory_order_relaxed); }

size_t cMemoryUse::Budget() { return budget.load(std::memory_order_relaxed); }

int64_t cMemoryUse::Held() { return held.load(std::memory_order_relaxed); }
