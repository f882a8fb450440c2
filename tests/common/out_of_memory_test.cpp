/*
 * Checks the text shown when memory runs out. MemoryBudgetText renders a byte count, and
 * OutOfMemoryMessage joins a program name, an optional progress note and a reason chosen by the
 * exception's cause and by whether a budget is set. cOutOfMemory keeps that progress note, cut to
 * a fixed length.
 */
#include "common/out_of_memory.h"

#include <gtest/gtest.h>

#include <string>

#include "common/platform/memory_use.h"

namespace {

TEST(OutOfMemoryTest, BudgetTextTakesTheLargestUnitCutToOneDecimal) {
  // Values are cut, not rounded: 1535 / 1024 = 1.499 gives 1.4, and 1073741823 bytes is 1023.999
  // MiB, shown as 1023.9; GiB is the largest unit, so 2^50 bytes reads 1048576.0 GiB.
  const struct {
    size_t bytes;
    const char* text;
  } cases[] = {
      {1, "1 byte"},
      {1023, "1023 bytes"},
      {1024, "1.0 KiB (1024 bytes)"},
      {1535, "1.4 KiB (1535 bytes)"},
      {33554432, "32.0 MiB (33554432 bytes)"},
      {1073741823, "1023.9 MiB (1073741823 bytes)"},
      {2147483648, "2.0 GiB (2147483648 bytes)"},
      {21474836480, "20.0 GiB (21474836480 bytes)"},
      {22151249920, "20.6 GiB (22151249920 bytes)"},
      {size_t{1} << 50, "1048576.0 GiB (1125899906842624 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(MemoryBudgetText(c.bytes), c.text);
  }
}

TEST(OutOfMemoryTest, MessageSaysWhatRanOutWhereAndWhatToDo) {
  cOutOfMemory budget(cOutOfMemory::cCause::kBudget);
  cOutOfMemory system(cOutOfMemory::cCause::kSystem);
  const std::bad_alloc plain;
  const size_t gib = size_t{1} << 30;
  const std::string tail =
      "the program reached its memory budget of 2.0 GiB (2147483648 bytes); "
      "set QM_MEMORY_LIMIT (bytes, or with K, M or G) to change it\n";
  // A budget cause names the budget and the variable that sets it; a system cause with a budget
  // says memory ran out before reaching it; a plain std::bad_alloc without budget gives the short
  // reason.
  EXPECT_EQ(OutOfMemoryMessage("QM_PathReduce", budget, 2 * gib),
            "QM_PathReduce: out of memory: " + tail);
  EXPECT_EQ(OutOfMemoryMessage("QM_TraceGnd", system, 2 * gib),
            "QM_TraceGnd: out of memory: the system refused more memory before the program "
            "reached its memory budget of 2.0 GiB (2147483648 bytes)\n");
  EXPECT_EQ(OutOfMemoryMessage("QM_NetPages", plain, cMemoryUse::kNoBudget),
            "QM_NetPages: out of memory: the system refused more memory\n");

  // Progress goes between "out of memory: " and the reason, followed by a comma.
  budget.SetProgress("after finding 1 path");
  EXPECT_EQ(OutOfMemoryMessage("QM_TraceSig", budget, 2 * gib),
            "QM_TraceSig: out of memory: after finding 1 path, " + tail);
  system.SetProgress("after finding 12 paths");
  EXPECT_EQ(OutOfMemoryMessage("QM_TraceVcc", system, cMemoryUse::kNoBudget),
            "QM_TraceVcc: out of memory: after finding 12 paths, the system refused more memory\n");
}

TEST(OutOfMemoryTest, ProgressIsCutToItsRoom) {
  cOutOfMemory e(cOutOfMemory::cCause::kBudget);
  EXPECT_EQ(e.progress(), "");
  const std::string long_text(500, 'x');
  e.SetProgress(long_text);
  // Only the first 95 characters are kept; a later SetProgress replaces the text, and what() stays
  // fixed.
  EXPECT_EQ(e.progress(), long_text.substr(0, 95));
  e.SetProgress("after finding 3 paths");
  EXPECT_EQ(e.progress(), "after finding 3 paths");
  EXPECT_STREQ(e.what(), "out of memory");
}

}  // namespace
