#include "common/platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <utility>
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

const auto kWriteNew = [](std::ostream& out) {
  out << "new";
  return true;
};

// A save never turns a device, FIFO, socket or folder into a regular file;
// a symbolic link is followed, also to a target that does not exist yet,
// and stays a link.
TEST_F(FileIoTest, SaveReplacesOnlyRegularFilesAndFollowsLinks) {
  fs::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  // A device node of its own (as /dev/null is), where the test may make one.
  const bool device = mknod(Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  for (const char* name : {"folder", "fifo", "device"}) {
    if (std::string(name) == "device" && !device) continue;
    SCOPED_TRACE(name);
    struct stat before;
    ASSERT_EQ(lstat(Path(name).c_str(), &before), 0);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(Path(name), kWriteNew, &error));
    EXPECT_EQ(error, Path(name) + ": not a regular file");
    struct stat after;
    ASSERT_EQ(lstat(Path(name).c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  fs::create_symlink("sub/target", Path("dangling"));
  fs::create_directory(Path("sub"));
  fs::create_symlink("dangling", Path("chain"));
  WriteFile("old", "old");
  fs::create_symlink(Path("old"), Path("absolute"));
  for (const auto& [link, target] : {std::pair{"chain", "sub/target"}, {"absolute", "old"}}) {
    SCOPED_TRACE(link);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path(link), kWriteNew, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(Path(link)));
    EXPECT_EQ(ReadFile(target), "new");
  }
  fs::create_symlink("loop", Path("loop"));
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(Path("loop"), kWriteNew, &error));
  EXPECT_EQ(error, Path("loop") + ": Too many levels of symbolic links");
}

// A replaced file is never written through: a link at its name (symbolic,
// dangling or hard) or a FIFO is replaced by the new file, and whatever the
// old name pointed at keeps its bytes.
TEST_F(FileIoTest, ReplaceNeverWritesThroughTheName) {
  fs::create_directory(Path("pages"));
  WriteFile("victim", "victim");
  WriteFile("other", "other");
  fs::create_symlink(Path("victim"), Path("pages/symbolic"));
  fs::create_symlink("../made", Path("pages/dangling"));
  fs::create_hard_link(Path("other"), Path("pages/hard"));
  ASSERT_EQ(mkfifo(Path("pages/fifo").c_str(), 0600), 0);
  WriteFile("pages/page", "old page");
  for (const char* name : {"symbolic", "dangling", "hard", "fifo", "page", "new"}) {
    SCOPED_TRACE(name);
    const std::string page = std::string("pages/") + name;
    EXPECT_EQ(ReplaceFile(Path(page), "new page"), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path(page))));
    EXPECT_EQ(ReadFile(page), "new page");
  }
  EXPECT_EQ(ReadFile("victim"), "victim");
  EXPECT_EQ(ReadFile("other"), "other");
  EXPECT_FALSE(fs::exists(Path("made")));
  EXPECT_EQ(Files(), (std::vector<std::string>{"other", "pages", "victim"}));
  std::vector<std::string> pages;
  for (const auto& e : fs::directory_iterator(Path("pages"))) pages.push_back(e.path().filename());
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages,
            (std::vector<std::string>{"dangling", "fifo", "hard", "new", "page", "symbolic"}));
}

// A replace that fails (here: beyond the file size limit) keeps the file that
// was there and leaves no new file.
TEST_F(FileIoTest, FailedReplaceKeepsTheOldFile) {
  WriteFile("page", "old page");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int err = ReplaceFile(Path("page"), std::string(4185, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(ReadFile("page"), "old page");
  EXPECT_EQ(Files(), std::vector<std::string>{"page"});
}

}  // namespace
