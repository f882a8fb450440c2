/*
 * Checks how a memory budget is chosen: parsing a byte limit with an optional K, M or G, reading
 * MemAvailable from meminfo text, the margin taken off a room, the room a control group leaves,
 * and how these combine with a setting. System files are served from a path-to-text map through
 * ReaderOf, so each case feeds exact file contents. Only the last test reads the machine's own
 * files.
 */
#include "common/platform/memory_budget.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "common/platform/memory_use.h"

namespace {

// Units are powers of 1024, matching the K, M and G suffixes the parser accepts.
constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = kKiB * 1024;
constexpr uint64_t kGiB = kMiB * 1024;

// The largest G count that fits is 17179869183, since that times 2^30 is 2^64 less 2^30; one more
// G is 2^64 and must be refused like any overflowing number. Leading zeros are accepted, as "007M"
// shows.
TEST(MemoryBudgetTest, LimitTakesBytesWithAnOptionalUnit) {
  const struct {
    const char* text;
    std::optional<uint64_t> bytes;
  } cases[] = {
      {"1", 1},
      {"4096", 4096},
      {"512K", 512 * kKiB},
      {"64M", 64 * kMiB},
      {"2G", 2 * kGiB},
      {"007M", 7 * kMiB},
      {"18446744073709551615", UINT64_MAX},
      {"17179869183G", 17179869183 * kGiB},
      // No budget: nothing, zero, blanks, signs, fractions, other units or
      // cases, more than 64 bits.
      {"", std::nullopt},
      {"0", std::nullopt},
      {"0G", std::nullopt},
      {"G", std::nullopt},
      {" 1G", std::nullopt},
      {"1G ", std::nullopt},
      {"+1", std::nullopt},
      {"-1", std::nullopt},
      {"1.5G", std::nullopt},
      {"2g", std::nullopt},
      {"2GB", std::nullopt},
      {"2GiB", std::nullopt},
      {"1T", std::nullopt},
      {"1KM", std::nullopt},
      {"0x10", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"17179869184G", std::nullopt},
      {"16777216T", std::nullopt},
  };
  // SCOPED_TRACE names the failing text, since the expectation alone shows only two optionals.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMemoryLimit(c.text), c.bytes);
  }
}

// The value is given in kB and returned in bytes, so 24316728 kB becomes 24316728 times 1024.
TEST(MemoryBudgetTest, MemAvailableIsReadInKibibytes) {
  EXPECT_EQ(MemAvailableOf("MemTotal:       24682116 kB\n"
                           "MemFree:        24347568 kB\n"
                           "MemAvailable:   24316728 kB\n"
                           "Buffers:           10000 kB\n"),
            uint64_t{24316728} * kKiB);
  // A text with no MemAvailable line gives no value rather than falling back to MemFree or
  // MemTotal.
  EXPECT_EQ(MemAvailableOf("MemTotal: 100 kB\nMemFree: 50 kB\n"), std::nullopt);
  EXPECT_EQ(MemAvailableOf("MemAvailable: many kB\n"), std::nullopt);
  // A number without its kB unit is not taken as bytes or kibibytes; it gives no value.
  EXPECT_EQ(MemAvailableOf("MemAvailable: 12\n"), std::nullopt);
}

// The room less an eighth and 64 MiB, never below 32 MiB.
TEST(MemoryBudgetTest, BudgetLeavesAMarginOfTheRoom) {
  // An eighth of 8 GiB is 1 GiB, leaving 7 GiB, and then 64 MiB more comes off.
  EXPECT_EQ(BudgetOfRoom(8 * kGiB), 7 * kGiB - 64 * kMiB);
  EXPECT_EQ(BudgetOfRoom(24316728 * kKiB), 24316728 * kKiB - 24316728 * kKiB / 8 - 64 * kMiB);
  // 1024 MiB less 128 MiB less 64 MiB leaves 832 MiB.
  EXPECT_EQ(BudgetOfRoom(1 * kGiB), 832 * kMiB);
  // 112 less 14 less 64 MiB leaves 34 MiB, just above the floor.
  EXPECT_EQ(BudgetOfRoom(112 * kMiB), 34 * kMiB);
  // 100 less 12.5 less 64 MiB would be 23.5 MiB, so the 32 MiB floor applies.
  EXPECT_EQ(BudgetOfRoom(100 * kMiB), 32 * kMiB);
  // A zero room still yields the floor rather than wrapping below zero.
  EXPECT_EQ(BudgetOfRoom(0), 32 * kMiB);
}

// System files fed as text: a path and its bytes; any other path cannot be
// read.
using cFiles = std::map<std::string, std::string>;

// The map is captured by value, so the reader outlives the cFiles it was built from.
cSystemFileReader ReaderOf(const cFiles& files) {
  return [files](const std::string& path) -> std::optional<std::string> {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
}

// MemAvailable here is 8 GiB; MemTotal is twice that, so a result of 8 GiB shows which line was
// used.
constexpr char kMeminfo8G[] = "MemTotal: 16777216 kB\nMemAvailable: 8388608 kB\n";
// A single cgroup2 mount whose root is "/", so group paths from /proc/self/cgroup sit directly
// under /sys/fs/cgroup.
constexpr char kV2Mount[] =
    "24 1 0:22 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 "
    "rw,nsdelegate\n";
// A hybrid layout: v1 controllers under a tmpfs, plus a cgroup2 mount at unified.
constexpr char kV1Mounts[] =
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "42 32 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

// Builds memory.stat text with file cache counters between unrelated anon and slab lines; a prefix
// of "total_" gives the v1 hierarchical counters.
std::string Stat(uint64_t active_file, uint64_t inactive_file, const std::string& prefix = "") {
  return "anon 1000\n" + prefix + "active_file " + std::to_string(active_file) + "\n" + prefix +
         "inactive_file " + std::to_string(inactive_file) + "\nslab 10\n";
}

// Traced: the first group's usage of 1 GiB includes 512 MiB of file cache, so 512 MiB counts
// against its 4 GiB limit. In the v1 case only the total_ cache of 256 MiB counts, leaving 3 GiB
// less 768 MiB. A usage above the limit gives 0, and v1's 9223372036854771712 counts as no limit.
// The "\040" in mountinfo reads as a blank.
TEST(MemoryBudgetTest, ControlGroupRoomIsTheTightestLevel) {
  const std::string job = "/sys/fs/cgroup/jobs.slice/build.scope";
  const std::string slice = "/sys/fs/cgroup/jobs.slice";
  const struct {
    const char* name;
    cFiles files;
    std::optional<uint64_t> room;
  } cases[] = {
      {"v2: the limit less the usage that is no file cache",
       {{"/proc/self/cgroup", "0::/jobs.slice/build.scope\n"},
        {"/proc/self/mountinfo", kV2Mount},
        {job + "/memory.max", "4294967296\n"},
        {job + "/memory.current", "1073741824\n"},
        {job + "/memory.stat", Stat(268435456, 268435456)},
        {slice + "/memory.max", "max\n"}},
       4 * kGiB - 512 * kMiB},
      {"v2: a parent's limit is tighter",
       {{"/proc/self/cgroup", "0::/jobs.slice/build.scope\n"},
        {"/proc/self/mountinfo", kV2Mount},
        {job + "/memory.max", "4294967296\n"},
        {job + "/memory.current", "0\n"},
        {slice + "/memory.max", "2147483648\n"},
        {slice + "/memory.current", "1610612736\n"}},
       512 * kMiB},
      {"v2: a group past its limit has no room",
       {{"/proc/self/cgroup", "0::/jobs.slice/build.scope\n"},
        {"/proc/self/mountinfo", kV2Mount},
        {job + "/memory.max", "1073741824\n"},
        {job + "/memory.current", "2147483648\n"}},
       0},
      {"v2: no limit at any level",
       {{"/proc/self/cgroup", "0::/jobs.slice/build.scope\n"},
        {"/proc/self/mountinfo", kV2Mount},
        {job + "/memory.max", "max\n"},
        {slice + "/memory.max", "max\n"}},
       std::nullopt},
      {"v1: the memory controller's limit and hierarchical cache",
       {{"/proc/self/cgroup", "8:pids:/\n4:cpu,memory:/process_api/a1\n0::/\n"},
        {"/proc/self/mountinfo",
         "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,cpu,memory\n"},
        {"/sys/fs/cgroup/memory/process_api/a1/memory.limit_in_bytes", "3221225472\n"},
        {"/sys/fs/cgroup/memory/process_api/a1/memory.usage_in_bytes", "1073741824\n"},
        {"/sys/fs/cgroup/memory/process_api/a1/memory.stat",
         Stat(1, 1) + Stat(268435456, 0, "total_")},
        {"/sys/fs/cgroup/memory/process_api/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       2 * kGiB + 256 * kMiB},
      {"v1 beside an unused v2 (hybrid): v1 without a limit",
       {{"/proc/self/cgroup", "4:memory:/process_api/a1\n0::/\n"},
        {"/proc/self/mountinfo", kV1Mounts},
        {"/sys/fs/cgroup/memory/process_api/a1/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/process_api/a1/memory.usage_in_bytes", "21544960\n"}},
       std::nullopt},
      {"a container's mount shows its own group at the mount point",
       {{"/proc/self/cgroup", "0::/docker/c0ffee\n"},
        {"/proc/self/mountinfo",
         "900 800 0:22 /docker/c0ffee /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n"},
        {"/sys/fs/cgroup/memory.max", "1073741824\n"},
        {"/sys/fs/cgroup/memory.current", "73741824\n"}},
       1073741824 - 73741824},
      {"a mount point with a blank",
       {{"/proc/self/cgroup", "0::/a\n"},
        {"/proc/self/mountinfo", "24 1 0:22 / /mnt/cg\\040two rw - cgroup2 cgroup2 rw\n"},
        {"/mnt/cg two/a/memory.max", "1048576\n"}},
       kMiB},
      {"no control group files", {{"/proc/self/mountinfo", kV2Mount}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ControlGroupRoom(ReaderOf(c.files)), c.room);
  }
}

// Each budget is BudgetOfRoom of the smaller of MemAvailable and the group's room; with neither
// file readable it is kNoBudget.
TEST(MemoryBudgetTest, DefaultBudgetIsTheSmallerRoomLessTheMargin) {
  const cFiles group_2g{{"/proc/self/cgroup", "0::/job\n"},
                        {"/proc/self/mountinfo", kV2Mount},
                        {"/sys/fs/cgroup/job/memory.max", "2147483648\n"}};
  // Each case copies the one before and changes one file, so a single input differs between
  // neighbours.
  cFiles both = group_2g;
  both["/proc/meminfo"] = kMeminfo8G;
  cFiles tight_memory = both;
  tight_memory["/proc/meminfo"] = "MemAvailable: 1048576 kB\n";
  const struct {
    const char* name;
    cFiles files;
    uint64_t budget;
  } cases[] = {
      {"available memory alone", {{"/proc/meminfo", kMeminfo8G}}, BudgetOfRoom(8 * kGiB)},
      {"the group's limit is smaller", both, BudgetOfRoom(2 * kGiB)},
      {"the available memory is smaller", tight_memory, BudgetOfRoom(1 * kGiB)},
      {"the group alone", group_2g, BudgetOfRoom(2 * kGiB)},
      {"nothing to read", {}, cMemoryUse::kNoBudget},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t budget = 0;
    // A null setting stands for no setting, so the default is chosen from the files.
    ASSERT_TRUE(ChooseMemoryBudget(nullptr, ReaderOf(c.files), &budget).ok());
    EXPECT_EQ(budget, c.budget);
  }
}

// The setting wins over the room, even beyond it; one that gives no budget
// is refused with its value.
TEST(MemoryBudgetTest, SettingOverridesTheDefault) {
  // 8 GiB is available, yet a 64G setting is taken unchanged.
  const cFiles files{{"/proc/meminfo", kMeminfo8G}};
  uint64_t budget = 0;
  ASSERT_TRUE(ChooseMemoryBudget("64G", ReaderOf(files), &budget).ok());
  EXPECT_EQ(budget, 64 * kGiB);
  // Empty, a "B" unit and zero are all refused, each with exit code 2 and a message quoting the
  // given text.
  for (const char* wrong : {"", "2GB", "0"}) {
    SCOPED_TRACE(wrong);
    // A sentinel that must survive a refusal, showing the output is written only on success.
    budget = 7;
    const Status status = ChooseMemoryBudget(wrong, ReaderOf(files), &budget);
    EXPECT_EQ(status.exit_code(), 2);
    EXPECT_EQ(status.err(),
              std::string("QM_MEMORY_LIMIT must be a number of bytes, with an optional K, M or G "
                          "(times 1024), not \"") +
                  wrong + "\"\n");
    EXPECT_EQ(budget, 7u);
  }
}

// The machine's own files read as the kernel gives them (sizes of 0, read
// to their end).
TEST(MemoryBudgetTest, SystemFilesAreReadWhole) {
  // Reads the real /proc/meminfo, whose reported size of 0 would end a size-bound read at once.
  const std::optional<std::string> meminfo = ReadSystemFile("/proc/meminfo");
  ASSERT_TRUE(meminfo.has_value());
  EXPECT_TRUE(MemAvailableOf(*meminfo).has_value());
  // A path that cannot be opened gives no value rather than empty text.
  EXPECT_EQ(ReadSystemFile("/proc/no-such-file"), std::nullopt);
}

}  // namespace
