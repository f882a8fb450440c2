// The programs' global operator new and delete, replaced so that every block
// of the heap is counted against the memory budget (memory_use.h). Linked
// into the programs alone (the qm_allocator target), so the libraries and
// their unit tests keep the standard ones.
//
// A block counts as the room the allocator gives it, the same when it is
// taken and when it is given back. With jemalloc (QM_JEMALLOC) that is its
// size class, computed from the size asked for; only a block given back
// without its size is looked up (sallocx), and a block of known size is
// freed without a look-up (sdallocx), as jemalloc's own operator delete
// does. With the C library's allocator, which the sanitizers replace with
// theirs, the room is read from the block (malloc_usable_size).
//
// A block that the budget refuses is given back at once and cOutOfMemory is
// thrown (the nothrow forms return null); so is one that the system refuses,
// once the new handler, if any, can do no more.

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "common/out_of_memory.h"
#include "common/platform/memory_use.h"

#ifdef QM_JEMALLOC
#include <jemalloc/jemalloc.h>
#else
#include <malloc.h>
#endif

namespace {

constexpr size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

#ifdef QM_JEMALLOC

int Flags(size_t alignment) { return alignment <= kPlain ? 0 : MALLOCX_ALIGN(alignment); }

// jemalloc's size class of `n` bytes (n > 0): 8, then multiples of 16 up to
// 128, then four classes per doubling. It is what nallocx(n, 0) gives,
// without its call, which costs as much as the allocation itself;
// counted_new_test checks that blocks given back without their size count
// the same.
size_t SizeClass(size_t n) {
  if (n <= 8) return 8;
  const int lg = std::bit_width(n - 1);  // n <= 2^lg
  const size_t step = size_t{1} << (lg < 7 ? 4 : lg - 3);
  return (n + step - 1) & ~(step - 1);
}

size_t Room(size_t n, int flags) { return flags == 0 ? SizeClass(n) : nallocx(n, flags); }

// A block of at least `n` bytes (n > 0) aligned to `alignment`, or null;
// its room in `*room`.
void* TakeBlock(size_t n, size_t alignment, size_t* room) {
  const int flags = Flags(alignment);
  void* p = flags == 0 ? malloc(n) : mallocx(n, flags);  // malloc: jemalloc's fastest path
  if (p != nullptr) *room = Room(n, flags);
  return p;
}

// Gives back block `p`, asked for with `n` bytes (0: not known); its room.
size_t GiveBlock(void* p, size_t n, size_t alignment) {
  const int flags = Flags(alignment);
  if (n == 0) {
    const size_t room = sallocx(p, flags);
    sdallocx(p, room, flags);
    return room;
  }
  sdallocx(p, n, flags);
  return Room(n, flags);
}

#else

void* TakeBlock(size_t n, size_t alignment, size_t* room) {
  void* p = nullptr;
  if (alignment <= kPlain) {
    p = std::malloc(n);
  } else if (n <= SIZE_MAX - alignment) {
    p = std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
  }
  if (p != nullptr) *room = malloc_usable_size(p);
  return p;
}

size_t GiveBlock(void* p, size_t, size_t) {
  const size_t room = malloc_usable_size(p);
  std::free(p);
  return room;
}

#endif

// A counted block, or null with the reason in `*cause`.
void* TryTake(size_t n, size_t alignment, cOutOfMemory::cCause* cause) {
  size_t room = 0;
  void* p = TakeBlock(n == 0 ? 1 : n, alignment, &room);
  if (p == nullptr) {
    *cause = cOutOfMemory::cCause::kSystem;
    return nullptr;
  }
  if (cMemoryUse::Take(room)) return p;
  GiveBlock(p, n, alignment);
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

// `n` is the size the block was asked for, 0 where the form does not say.
void Give(void* p, size_t n = 0, size_t alignment = kPlain) noexcept {
  if (p != nullptr) cMemoryUse::Give(GiveBlock(p, n, alignment));
}

size_t Of(std::align_val_t alignment) { return static_cast<size_t>(alignment); }

}  // namespace

void* operator new(size_t n) { return Take(n, kPlain); }
void* operator new[](size_t n) { return Take(n, kPlain); }
void* operator new(size_t n, std::align_val_t a) { return Take(n, Of(a)); }
void* operator new[](size_t n, std::align_val_t a) { return Take(n, Of(a)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return TakeOrNull(n, kPlain); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return TakeOrNull(n, kPlain); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TakeOrNull(n, Of(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TakeOrNull(n, Of(a));
}

void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t n) noexcept { Give(p, n); }
void operator delete[](void* p, size_t n) noexcept { Give(p, n); }
void operator delete(void* p, std::align_val_t a) noexcept { Give(p, 0, Of(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { Give(p, 0, Of(a)); }
void operator delete(void* p, size_t n, std::align_val_t a) noexcept { Give(p, n, Of(a)); }
void operator delete[](void* p, size_t n, std::align_val_t a) noexcept { Give(p, n, Of(a)); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Give(p, 0, Of(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Give(p, 0, Of(a));
}
