#include "common/platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/platform/fd_writer.h"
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

// A file whose size reads 0 but that makes its bytes as it is read (as
// those of /proc do) is read whole, and counts as unchanged.
TEST_F(FileIoTest, AFileOfSizeZeroThatMakesItsBytesIsReadWhole) {
  const std::optional<std::string> bytes = ReadFileBytes("/proc/self/status");
  const std::optional<cFileView> view = cFileView::Open("/proc/self/status");
  ASSERT_TRUE(bytes && view);
  EXPECT_NE(bytes->find("\nUmask:\t"), std::string::npos);
  EXPECT_NE(view->bytes().find("\nUmask:\t"), std::string::npos);
  cReadFailure failure;
  EXPECT_TRUE(view->Unchanged(&failure)) << failure.reason;
}

// A view tells, once its bytes were used, whether another process changed
// its file meanwhile: cut (the view then reads zeros where the file is gone,
// instead of ending the process), grown, rewritten, or replaced by another
// file (a newer project saved meanwhile: its status changes as it loses its
// name).
TEST_F(FileIoTest, AViewTellsWhetherItsFileChangedWhileItWasUsed) {
  const std::string pages(5 * 4096 + 100, 'p');
  const auto cut_to = [this](off_t size) {
    return [this, size] { ASSERT_EQ(truncate(Path("p.qmp").c_str(), size), 0); };
  };
  const auto append = [this] { std::ofstream(Path("p.qmp"), std::ios::app) << "more"; };
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void()> change;
    bool unchanged;
  } cases[] = {
      {"left alone", pages, [] {}, true},
      {"cut below its end", pages, cut_to(100), false},
      {"cut to nothing", pages, cut_to(0), false},
      {"grown", pages, append, false},
      {"an empty file grown", "", append, false},
      {"rewritten in place", pages,
       [this] {
         const int fd = open(Path("p.qmp").c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_EQ(pwrite(fd, "q", 1, 3 * 4096), 1);
         close(fd);
       },
       false},
      {"replaced by a new file renamed over it", pages,
       [this] {
         WriteFile("new.qmp", "new");
         ASSERT_EQ(rename(Path("new.qmp").c_str(), Path("p.qmp").c_str()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("p.qmp", c.bytes);
    const std::optional<cFileView> view = cFileView::Open(Path("p.qmp"));
    ASSERT_TRUE(view);
    c.change();
    const std::string seen(view->bytes());
    cReadFailure failure;
    EXPECT_EQ(view->Unchanged(&failure), c.unchanged);
    if (c.unchanged) {
      EXPECT_TRUE(seen == c.bytes);
    } else {
      EXPECT_EQ(failure.reason, "changed while it was read");
      EXPECT_FALSE(failure.missing);
    }
  }
}

// Whether the file `st` is open in this process.
bool OpenHere(const struct stat& st) {
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    struct stat open_file;
    if (stat(e.path().c_str(), &open_file) == 0 && open_file.st_ino == st.st_ino &&
        open_file.st_dev == st.st_dev) {
      return true;
    }
  }
  return false;
}

// ReadFileBytes gives a file whole as it was before or after another
// process changed it (cut it, grew it, rewrote it), or fails with "changed
// while it was read" when the change came while it read; never a mix. A
// thread changes the file as soon as it sees it open. Which of the three a
// round sees is the machine's timing, so each change runs until it was
// caught while the file was read, a bounded number of times.
TEST_F(FileIoTest, ReadFileBytesFailsForAFileChangedWhileItIsRead) {
  const std::string before(16 << 20, 'b');
  const std::string path = Path("table.csv");
  struct Case {
    const char* name;
    std::string after;
    std::function<void()> change;
  } cases[] = {
      {"cut", before.substr(0, 10), [&path] { truncate(path.c_str(), 10); }},
      {"grown", before + "more", [&path] { std::ofstream(path, std::ios::app) << "more"; }},
      {"rewritten", std::string(before.size(), 'a'),
       [&path] {
         const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
         WriteAllBytes(fd, std::string(16 << 20, 'a'));
         close(fd);
       }},
  };
  constexpr int kRounds = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int caught = 0;
    for (int round = 0; round < kRounds && caught == 0; ++round) {
      WriteFile("table.csv", before);
      struct stat st;
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      std::atomic<bool> read_done{false};
      std::thread changer([&] {
        while (!read_done && !OpenHere(st)) {
        }
        if (!read_done) c.change();
      });
      cReadFailure failure;
      const std::optional<std::string> bytes = ReadFileBytes(path, &failure);
      read_done = true;
      changer.join();
      if (!bytes) {
        EXPECT_EQ(failure.reason, "changed while it was read");
        ++caught;
      } else if (*bytes != before && *bytes != c.after) {
        ADD_FAILURE() << "a mix of the file before and after, " << bytes->size() << " bytes";
      }
    }
    EXPECT_EQ(caught, 1) << "no change came while the file was read in " << kRounds << " rounds";
  }
}

}  // namespace
