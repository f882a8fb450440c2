#include "common/platform/bulk_memory.h"

#include <sys/mman.h>

#include <new>

void* cBulkMemoryResource::do_allocate(size_t bytes, size_t alignment) {
  if (alignment > 4096) throw std::bad_alloc();
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without huge pages it still works
  return p;
}

void cBulkMemoryResource::do_deallocate(void* p, size_t bytes, size_t) { munmap(p, bytes); }
