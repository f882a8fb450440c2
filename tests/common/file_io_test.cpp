#include "common/platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace
