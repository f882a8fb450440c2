#pragma once
// A memory resource for the large, long-lived allocations of a program run
// (the units and their entries). It takes memory from the system in large
// blocks and asks for huge pages, so that filling hundreds of megabytes of
// records costs a few page faults per block instead of one per 4 KiB. The
// blocks count against the memory budget (memory_use.h); one that would pass
// it is refused with cOutOfMemory.

#include <memory_resource>

class cBulkMemoryResource : public std::pmr::memory_resource {
 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* p, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};
