/*
 * Tests cRunLog, which creates run.log in a folder and writes into it a heading line for each
 * program run, "== " with the program and its arguments as given, and reads back the log's last
 * lines with Tail. Make refuses to create the log a second time, since run.log already exists by
 * then.
 */
#include "chain/run_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/temp_folder.h"

namespace {

using RunLogTest = TempFolderTest;

TEST_F(RunLogTest, HeadingsNameTheProgramAndItsArgumentsAsGiven) {
  const cFd folder(open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  std::optional<cRunLog> log = cRunLog::Make(folder.get());
  ASSERT_TRUE(log);
  // Heading gives 0 when the line was written.
  EXPECT_EQ(log->Heading("QM_NetImport", {"board.net", "DEMO"}), 0);
  // With no arguments, the line still ends with the space after the program's name.
  EXPECT_EQ(log->Heading("QM_TraceGnd", {}), 0);
  // An argument that holds spaces is written as it is, without quotes.
  EXPECT_EQ(log->Heading("QM_BomToUnits", {"b.csv", "DEMO", "1 0 1 2 3 4"}), 0);
  EXPECT_EQ(ReadFile("run.log"),
            "== QM_NetImport board.net DEMO\n== QM_TraceGnd \n"
            "== QM_BomToUnits b.csv DEMO 1 0 1 2 3 4\n");
  // Every log made this way begins with kChainLogStart, the start that old results look for in a
  // chain's log.
  EXPECT_TRUE(ReadFile("run.log").starts_with(kChainLogStart));
  EXPECT_FALSE(cRunLog::Make(folder.get())) << "a log made twice";
}

TEST_F(RunLogTest, TailGivesTheLastLinesAsTailDoes) {
  std::string long_line(10000, 'x');
  const struct {
    std::string text;
    std::vector<std::string> tail;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\n", {"a"}},
      {"a", {"a"}},
      {"a\nb\n\n", {"a", "b", ""}},
      {"1\n2\n3\n4\n5\n6\n7\n", {"5", "6", "7"}},
      {"1\n2\n3\n4\n5\n6\n7", {"5", "6", "7"}},
      {long_line + "\n" + long_line + "\nend\n", {long_line, long_line, "end"}},
      {"cut\n" + long_line + long_line + "\nb\nc\n", {long_line + long_line, "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // The log is removed first, since Make refuses a log that already exists.
    std::filesystem::remove(Path("run.log"));
    const cFd folder(open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
    std::optional<cRunLog> log = cRunLog::Make(folder.get());
    ASSERT_TRUE(log);
    // The made log is overwritten with the case's text, which Tail then reads from the file.
    WriteFile("run.log", c.text);
    // As tail does, a last line without its end still counts, a last empty line is kept as "", and
    // a line far longer than others is given whole.
    EXPECT_EQ(log->Tail(3), c.tail);
  }
}

}  // namespace
