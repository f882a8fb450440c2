#pragma once
// A read-only mapping of a file that another process may cut while it is
// read. Reading a mapped page beyond the end of a cut file raises SIGBUS,
// which would end the process. Inside a guarded mapping it does not: the
// whole mapping is replaced by zero pages, the fault is recorded, and the
// reader goes on over zeros. The owner asks faulted() once it has read
// the bytes, and throws away what it made of them if so. A bus error
// anywhere else goes to the handler that was in place before (by default it
// ends the process, as without a guard).

#include <cstddef>
#include <optional>
#include <string_view>

class cGuardedMapping {
 public:
  // The first `size` bytes of the open file `fd`, mapped and read ahead;
  // nothing when they cannot be mapped (none, or a file system that maps
  // no files) or 16 mappings are guarded already. Safe to call from
  // several threads.
  static std::optional<cGuardedMapping> Map(int fd, size_t size);

  cGuardedMapping(cGuardedMapping&& other) noexcept;
  cGuardedMapping& operator=(cGuardedMapping&&) = delete;
  cGuardedMapping(const cGuardedMapping&) = delete;
  ~cGuardedMapping();

  // The mapped bytes; they stay at their address when the mapping moves.
  std::string_view bytes() const;
  // Whether a read of the bytes faulted since they were mapped: the file
  // was cut below their end, or a page could not be read from the disk.
  // All bytes then read as zeros.
  bool faulted() const;

 private:
  cGuardedMapping(void* begin, size_t size, size_t slot);
  void* begin_;
  size_t size_;
  size_t slot_;  // its place among the guarded mappings
};
