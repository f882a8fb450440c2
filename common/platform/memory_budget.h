#pragma once
// The memory budget of a program run (memory_use.h counts against it): the
// value of QM_MEMORY_LIMIT when it is set, else the room the system has when
// the program starts, less a margin. The room is the smaller of the memory
// available (MemAvailable of /proc/meminfo) and what the process's control
// groups leave: at each level from its own group up to the top, a limit
// (cgroup v2 memory.max, or v1 memory.limit_in_bytes) less what that group
// uses that cannot be reclaimed (its usage less its file cache).
//
// The margin, an eighth of the room and 64 MiB, is for what the count does
// not see: the allocator's own bookkeeping, pages it keeps after a free, the
// threads' stacks, the program's code and the page tables. The budget is at
// least 32 MiB, enough for small projects on a machine that is short of
// memory for a moment. Without /proc/meminfo or any control group limit to
// read there is no budget.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

// The environment variable that sets the budget.
inline constexpr const char* kMemoryLimitVariable = "QM_MEMORY_LIMIT";

// Reads a small file of the system (/proc, /sys) whole; nothing when it
// cannot be read.
using cSystemFileReader = std::function<std::optional<std::string>(const std::string& path)>;
std::optional<std::string> ReadSystemFile(const std::string& path);

// The bytes that a value of QM_MEMORY_LIMIT gives: decimal digits, then
// optionally one K, M or G (times 1024, 1024^2, 1024^3). Nothing for
// anything else (blanks, signs, fractions, other units), for 0, and for a
// value beyond 64 bits.
std::optional<uint64_t> ParseMemoryLimit(std::string_view text);

// The bytes of "MemAvailable" in the text of /proc/meminfo.
std::optional<uint64_t> MemAvailableOf(std::string_view meminfo);

// The room that the control groups of the process leave (the smallest of
// their levels' rooms, both hierarchies), read through `read` from
// /proc/self/cgroup, /proc/self/mountinfo and the groups' folders; nothing
// when no level has a limit.
std::optional<uint64_t> ControlGroupRoom(const cSystemFileReader& read);

// The default budget for `room` bytes: the room less the margin, at least
// the smallest budget.
uint64_t BudgetOfRoom(uint64_t room);

// The budget in force, in `*budget`: `setting` (the variable's value, null
// when it is not set), else the default of the room read through `read`, else
// cMemoryUse::kNoBudget. A setting that gives no budget fails with exit code
// 2 and a message naming the variable and the value.
Status ChooseMemoryBudget(const char* setting, const cSystemFileReader& read, uint64_t* budget);
