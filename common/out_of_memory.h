#pragma once
// Exhausted memory: what the programs' allocation hooks throw when the
// memory budget (memory_use.h) or the system refuses a block, and the one
// line that the program frame reports it with. A step may add what it had
// done by then (the path searches: the paths found) on its way out.

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

class cOutOfMemory : public std::bad_alloc {
 public:
  enum class cCause { kBudget, kSystem };

  explicit cOutOfMemory(cCause cause) : cause_(cause) {}

  cCause cause() const { return cause_; }
  const char* what() const noexcept override { return "out of memory"; }

  // What the program had done, such as "after finding 12 paths"; cut to
  // kProgressRoom - 1 bytes. Sets no memory aside: the exception is made
  // and carried when none may be left.
  void SetProgress(std::string_view progress);
  std::string_view progress() const { return progress_; }

 private:
  static constexpr size_t kProgressRoom = 96;
  cCause cause_;
  char progress_[kProgressRoom] = {};
};

// The line (with its line end) that reports `e` in `program`, whose budget
// was `budget` bytes (cMemoryUse::kNoBudget for none). It begins with
// "PROGRAM: out of memory: ". An exception that is not a cOutOfMemory counts
// as refused by the system.
std::string OutOfMemoryMessage(std::string_view program, const std::bad_alloc& e, size_t budget);

// A budget for people: "2.0 GiB (2147483648 bytes)", in the largest unit of
// K, M or G (1024-based) that it reaches, to one decimal cut short, or
// "512 bytes" below 1 KiB.
std::string MemoryBudgetText(size_t bytes);
