#include "common/platform/bulk_memory.h"

#include <sys/mman.h>

#include <new>

#include "common/out_of_memory.h"
#include "common/platform/memory_use.h"

// The blocks count against the memory budget as the heap does: they are
// anonymous memory, taken outside the heap.
void* cBulkMemoryResource::do_allocate(size_t bytes, size_t alignment) {
  if (alignment > 4096) throw std::bad_alloc();
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw cOutOfMemory(cOutOfMemory::cCause::kSystem);
  if (!cMemoryUse::Take(bytes)) {
    munmap(p, bytes);
    throw cOutOfMemory(cOutOfMemory::cCause::kBudget);
  }
  madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without huge pages it still works
  return p;
}

void cBulkMemoryResource::do_deallocate(void* p, size_t bytes, size_t) {
  munmap(p, bytes);
  cMemoryUse::Give(bytes);
}
