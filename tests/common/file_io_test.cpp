#include "common/platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using FileIoTest = TempFolderTest;

// Only regular files are read; anything else fails at once with its reason,
// and only a path where nothing exists counts as missing.
TEST_F(FileIoTest, ReadsOnlyRegularFiles) {
  WriteFile("file", "bytes");
  WriteFile("empty", "");
  fs::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    bool read;
    bool missing;
    std::string reason;
  } cases[] = {
      {Path("file"), true, false, ""},
      {Path("empty"), true, false, ""},
      {Path("none"), false, true, "No such file or directory"},
      {"", false, true, "No such file or directory"},
      {Path("folder"), false, false, "Is a directory"},
      {Path("fifo"), false, false, "not a regular file"},
      {"/dev/null", false, false, "not a regular file"},
      {Path("file/inside"), false, false, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    cReadFailure bytes_failure, view_failure;
    const std::optional<std::string> bytes = ReadFileBytes(c.path, &bytes_failure);
    const std::optional<cFileView> view = cFileView::Open(c.path, &view_failure);
    ASSERT_EQ(bytes.has_value(), c.read);
    ASSERT_EQ(view.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(*bytes, ReadFile(fs::path(c.path).filename()));
      EXPECT_EQ(view->bytes(), *bytes);
      continue;
    }
    for (const cReadFailure& failure : {bytes_failure, view_failure}) {
      EXPECT_EQ(failure.missing, c.missing);
      EXPECT_EQ(failure.reason, c.reason);
    }
  }
}

// Whatever way the write fails, the new file is gone and the target keeps
// its bytes.
TEST_F(FileIoTest, FailedWriteLeavesTheTargetAndNoNewFile) {
  WriteFile("p.qmp", "old");
  struct Case {
    const char* name;
    bool throws;
    std::function<bool(std::ostream&)> write;
  } cases[] = {
      {"write returns false", false,
       [](std::ostream& out) {
         out << "partial";
         return false;
       }},
      {"write throws after a first megabyte reached the file", true,
       [](std::ostream& out) -> bool {
         out << std::string(3 << 20, 'x');
         throw std::bad_alloc();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    bool threw = false;
    try {
      EXPECT_FALSE(WriteFileAtomically(Path("p.qmp"), c.write, &error));
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws);
    if (!threw) {
      EXPECT_EQ(error, Path("p.qmp") + ": write failed");
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"p.qmp"});
    EXPECT_EQ(ReadFile("p.qmp"), "old");
  }
}

// Any name the folder takes for the target can be written: the new file's
// name does not grow with the target's.
TEST_F(FileIoTest, WritesATargetWithTheLongestNameTheFolderTakes) {
  const std::string name(NAME_MAX - 5, 'n');
  std::string error;
  const auto write = [](std::ostream& out) {
    out << "new";
    return true;
  };
  ASSERT_TRUE(WriteFileAtomically(Path(name), write, &error)) << error;
  EXPECT_EQ(ReadFile(name), "new");
  EXPECT_EQ(Files(), std::vector<std::string>{name});
}

}  // namespace
