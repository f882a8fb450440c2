// The programs' global operator new and delete, replaced so that every block
// of the heap is counted against the memory budget (memory_use.h). Linked
// into the programs alone (the qm_allocator target), so the libraries and
// their unit tests keep the standard ones.
//
// A block counts as the room the allocator gave it (malloc_usable_size),
// read the same way when it is taken and when it is given back, so that
// sized and unsized deletes agree. A block that the budget refuses is freed
// again and cOutOfMemory is thrown (the nothrow forms return null); so is one
// that the system refuses, once the new handler, if any, can do no more.

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "common/out_of_memory.h"
#include "common/platform/memory_use.h"

namespace {

void* Allocate(size_t n, size_t alignment) {
  if (n == 0) n = 1;
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(n);
  if (n > SIZE_MAX - alignment) return nullptr;
  return std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
}

// A counted block, or null with the reason in `*cause`.
void* TryTake(size_t n, size_t alignment, cOutOfMemory::cCause* cause) {
  void* p = Allocate(n, alignment);
  if (p == nullptr) {
    *cause = cOutOfMemory::cCause::kSystem;
    return nullptr;
  }
  if (cMemoryUse::Take(malloc_usable_size(p))) return p;
  std::free(p);
  *cause = cOutOfMemory::cCause::kBudget;
  return nullptr;
}

void* Take(size_t n, size_t alignment) {
  for (;;) {
    cOutOfMemory::cCause cause;
    if (void* p = TryTake(n, alignment, &cause)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (cause == cOutOfMemory::cCause::kBudget || handler == nullptr) throw cOutOfMemory(cause);
    handler();
  }
}

void* TakeOrNull(size_t n, size_t alignment) noexcept {
  try {
    return Take(n, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Give(void* p) noexcept {
  if (p == nullptr) return;
  cMemoryUse::Give(malloc_usable_size(p));
  std::free(p);
}

constexpr size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

void* operator new(size_t n) { return Take(n, kPlain); }
void* operator new[](size_t n) { return Take(n, kPlain); }
void* operator new(size_t n, std::align_val_t a) { return Take(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, std::align_val_t a) { return Take(n, static_cast<size_t>(a)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return TakeOrNull(n, kPlain); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return TakeOrNull(n, kPlain); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TakeOrNull(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TakeOrNull(n, static_cast<size_t>(a));
}

void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
