/*
 * Builds the one-line report for an exhausted-memory exception. A budget cause names the budget
 * and the variable that changes it. Any other refusal says the system refused, and adds the budget
 * when one was set. Progress text is copied into a fixed buffer so that nothing is allocated.
 */
#include "common/out_of_memory.h"

#include <algorithm>
#include <cstring>

#include "common/platform/memory_budget.h"
#include "common/platform/memory_use.h"

void cOutOfMemory::SetProgress(std::string_view progress) {
  // Keeps one byte for the terminator, so the copy never overruns the buffer.
  const size_t n = std::min(progress.size(), kProgressRoom - 1);
  std::memcpy(progress_, progress.data(), n);
  progress_[n] = '\0';
}

std::string OutOfMemoryMessage(std::string_view program, const std::bad_alloc& e, size_t budget) {
  // A plain std::bad_alloc gives null here and falls through to the system-refused branch.
  const auto* counted = dynamic_cast<const cOutOfMemory*>(&e);
  std::string line(program);
  line += ": out of memory: ";
  if (counted && !counted->progress().empty()) line.append(counted->progress()).append(", ");
  if (counted && counted->cause() == cOutOfMemory::cCause::kBudget) {
    line += "the program reached its memory budget of " + MemoryBudgetText(budget) + "; set " +
            kMemoryLimitVariable + " (bytes, or with K, M or G) to change it\n";
    return line;
  }
  line += "the system refused more memory";
  if (budget != cMemoryUse::kNoBudget) {
    line += " before the program reached its memory budget of " + MemoryBudgetText(budget);
  }
  return line + "\n";
}

std::string MemoryBudgetText(size_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB"};
  const std::string exact = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  int unit = -1;
  size_t size = 1;
  // Stops at GiB, so larger budgets stay in GiB; for 1536 bytes size becomes 1024 with unit 0.
  while (unit < 2 && bytes / size >= 1024) {
    size *= 1024;
    ++unit;
  }
  if (unit < 0) return exact;
  // For 1536 bytes, 512 * 10 / 1024 gives 5, so the result is "1.5 KiB (1536 bytes)".
  const size_t tenths = bytes % size * 10 / size;
  return std::to_string(bytes / size) + "." + std::to_string(tenths) + " " + kUnits[unit] + " (" +
         exact + ")";
}
