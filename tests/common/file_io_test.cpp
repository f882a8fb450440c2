#include "common/platform/file_io.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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

// What the save refuses, the check before the work refuses with the same
// text, and neither writes anything: among them a link whose target is no
// path (a pipe, a removed file behind /proc/self/fd).
TEST_F(FileIoTest, CheckRefusesWhatTheSaveRefusesWithTheSameText) {
  fs::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  WriteFile("file", "bytes");
  fs::create_symlink("loop", Path("loop"));
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  WriteFile("removed", "bytes");
  const int removed = open(Path("removed").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(removed, 0);
  ASSERT_EQ(unlink(Path("removed").c_str()), 0);
  const std::string pipe_link = "/proc/self/fd/" + std::to_string(pipe_ends[1]);
  const std::string removed_link = "/proc/self/fd/" + std::to_string(removed);
  const std::pair<std::string, std::string> cases[] = {
      {Path("folder"), Path("folder") + ": not a regular file"},
      {Path("fifo"), Path("fifo") + ": not a regular file"},
      {pipe_link, pipe_link + ": not a regular file"},
      {removed_link, removed_link + ": not a regular file"},
      {Path("loop"), Path("loop") + ": Too many levels of symbolic links"},
      {Path("missing/p.qmp"), Path("missing/p.qmp") + ": No such file or directory"},
      {Path("file/p.qmp"), Path("file/p.qmp") + ": Not a directory"},
      {"", "(empty path): no file named"},
  };
  for (const auto& [path, want] : cases) {
    SCOPED_TRACE(path);
    std::string check_error, save_error;
    EXPECT_FALSE(CheckWriteTarget(path, &check_error));
    EXPECT_EQ(check_error, want);
    EXPECT_FALSE(WriteFileAtomically(path, kWriteNew, &save_error));
    EXPECT_EQ(save_error, want);
  }
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  close(removed);
  std::string error;
  EXPECT_TRUE(CheckWriteTarget(Path("new.qmp"), &error)) << error;
  EXPECT_EQ(Files(), (std::vector<std::string>{"fifo", "file", "folder", "loop"}));
}

// New files, saved projects and pages alike, get 0666 less the umask; a
// save over a file keeps its mode and, as root, its owner and group.
TEST_F(FileIoTest, NewFilesGetTheUmasksModeAndASaveKeepsModeAndOwner) {
  WriteFile("old.qmp", "old");
  ASSERT_EQ(chmod(Path("old.qmp").c_str(), 0604), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(Path("old.qmp").c_str(), 65534, 65534), 0);
  }
  const mode_t saved_umask = umask(027);
  std::string error;
  EXPECT_TRUE(WriteFileAtomically(Path("new.qmp"), kWriteNew, &error)) << error;
  EXPECT_TRUE(WriteFileAtomically(Path("old.qmp"), kWriteNew, &error)) << error;
  EXPECT_EQ(ReplaceFile(Path("page.html"), "page"), 0);
  umask(saved_umask);
  const auto stat_of = [this](const char* name) {
    struct stat st = {};
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0);
    return st;
  };
  EXPECT_EQ(stat_of("new.qmp").st_mode & 07777, 0640u);
  EXPECT_EQ(stat_of("page.html").st_mode & 07777, 0640u);
  const struct stat old = stat_of("old.qmp");
  EXPECT_EQ(old.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadFile("old.qmp"), "new");
  if (root) {
    EXPECT_EQ(old.st_uid, 65534u);
    EXPECT_EQ(old.st_gid, 65534u);
  }
}

// What `f` returns when run as the user and group 65534 ("nobody"), in a
// child process; only root may switch.
std::string RunAsNobody(const std::function<std::string()>& f) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    const bool switched = setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
                          setresuid(65534, 65534, 65534) == 0;
    WriteAllBytes(ends[1], switched ? f() : "cannot switch to nobody");
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(ends[0]);
  waitpid(pid, nullptr, 0);
  return text;
}

// A folder that refuses the new file is named as the reason, though the
// file itself may be written: a read-only folder (found by the check before
// the work), and a sticky folder whose file belongs to another user (found
// when the new file replaces it).
TEST_F(FileIoTest, AFolderThatRefusesTheNewFileIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the save as another user, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  struct Case {
    const char* folder;
    mode_t mode;
    bool check_refuses;
    std::string reason;
  } cases[] = {
      {"read-only", 0555, true, "Permission denied"},
      {"sticky", 01777, false, "Operation not permitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = Path(c.folder);
    const std::string file = folder + "/p.qmp";
    ASSERT_TRUE(fs::create_directory(folder));
    WriteFile(std::string(c.folder) + "/p.qmp", "old");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    const std::string errors = RunAsNobody([&file] {
      std::string check_error, save_error;
      CheckWriteTarget(file, &check_error);
      WriteFileAtomically(file, kWriteNew, &save_error);
      return check_error + "|" + save_error;
    });
    const std::string want = file + ": the folder " + folder + " refused the new file: " + c.reason;
    EXPECT_EQ(errors, (c.check_refuses ? want : "") + "|" + want);
    EXPECT_EQ(ReadFile(std::string(c.folder) + "/p.qmp"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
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
