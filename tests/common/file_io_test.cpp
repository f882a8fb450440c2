#include "common/platform/file_io.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <thread>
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
// text, and neither writes anything. Among them are the names of open
// descriptors, whatever is behind them: a pipe, a file open for appending
// (a log that the save would replace), a removed file whose link text names
// another file beside it ("gone (deleted)").
TEST_F(FileIoTest, CheckRefusesWhatTheSaveRefusesWithTheSameText) {
  fs::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  WriteFile("file", "bytes");
  fs::create_symlink("loop", Path("loop"));
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  WriteFile("log", "earlier lines");
  const int log = open(Path("log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(log, 0);
  WriteFile("gone", "bytes");
  WriteFile("gone (deleted)", "another file");
  const int removed = open(Path("gone").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(removed, 0);
  ASSERT_EQ(unlink(Path("gone").c_str()), 0);
  const std::string fd_names[] = {
      "/proc/self/fd/" + std::to_string(pipe_ends[1]),
      "/proc/self/fd/" + std::to_string(log),
      "/dev/fd/" + std::to_string(log),
      "/proc/self/fd/" + std::to_string(removed),
      "/dev/stdout",
  };
  const std::string descriptor =
      ": an open descriptor's name, not a file of its own: name the file itself";
  const std::pair<std::string, std::string> cases[] = {
      {Path("folder"), Path("folder") + ": not a regular file"},
      {Path("fifo"), Path("fifo") + ": not a regular file"},
      {fd_names[0], fd_names[0] + descriptor},
      {fd_names[1], fd_names[1] + descriptor},
      {fd_names[2], fd_names[2] + descriptor},
      {fd_names[3], fd_names[3] + descriptor},
      {fd_names[4], fd_names[4] + descriptor},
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
  close(log);
  close(removed);
  std::string error;
  EXPECT_TRUE(CheckWriteTarget(Path("new.qmp"), &error)) << error;
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"fifo", "file", "folder", "gone (deleted)", "log", "loop"}));
  EXPECT_EQ(ReadFile("log"), "earlier lines");
  EXPECT_EQ(ReadFile("gone (deleted)"), "another file");
}

// New files, saved projects and pages alike, get 0666 less the umask; a
// save over a file keeps its mode and, as root, its owner and group. The
// set-user-ID and set-group-ID bits stay too, though a change of owner
// clears them: the mode is given after the owner.
TEST_F(FileIoTest, NewFilesGetTheUmasksModeAndASaveKeepsModeAndOwner) {
  WriteFile("old.qmp", "old");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(Path("old.qmp").c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(chmod(Path("old.qmp").c_str(), 06754), 0);
  const mode_t saved_umask = umask(027);
  std::string error;
  EXPECT_TRUE(WriteFileAtomically(Path("new.qmp"), kWriteNew, &error)) << error;
  EXPECT_TRUE(WriteFileAtomically(Path("old.qmp"), kWriteNew, &error)) << error;
  EXPECT_EQ(ReplaceFile(Path("page.html"), "page", NewFileMode()), 0);
  umask(saved_umask);
  const auto stat_of = [this](const char* name) {
    struct stat st = {};
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0);
    return st;
  };
  EXPECT_EQ(stat_of("new.qmp").st_mode & 07777, 0640u);
  EXPECT_EQ(stat_of("page.html").st_mode & 07777, 0640u);
  const struct stat old = stat_of("old.qmp");
  EXPECT_EQ(old.st_mode & 07777, 06754u);
  EXPECT_EQ(ReadFile("old.qmp"), "new");
  if (root) {
    EXPECT_EQ(old.st_uid, 65534u);
    EXPECT_EQ(old.st_gid, 65534u);
  }
}

// What `f` returns when run in a child process.
std::string RunInChild(const std::function<std::string()>& f) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    WriteAllBytes(ends[1], f());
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

// Makes the calling process the user `uid` with the group `gid` and the
// further groups `groups`; only root may.
bool BecomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {}) {
  return setgroups(groups.size(), groups.data()) == 0 && setresgid(gid, gid, gid) == 0 &&
         setresuid(uid, uid, uid) == 0;
}

// What `f` returns when run as the user and group 65534 ("nobody"), in a
// child process; only root may switch.
std::string RunAsNobody(const std::function<std::string()>& f) {
  return RunInChild([&f] { return BecomeUser(65534, 65534) ? f() : "cannot switch to nobody"; });
}

// A folder that refuses the new file is named as the reason, though the
// file itself may be written, and the check before the work finds it: a
// read-only folder, and a sticky folder whose file belongs to another user
// (but for the folder's owner, who may replace any file there).
TEST_F(FileIoTest, AFolderThatRefusesTheNewFileIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the save as another user, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  struct Case {
    const char* folder;
    mode_t mode;
    uid_t folder_owner;
    std::string reason;  // empty: saved
  } cases[] = {
      {"read-only", 0555, 0, "Permission denied"},
      {"sticky", 01777, 0, "Operation not permitted"},
      {"sticky-own", 01777, 65534, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = Path(c.folder);
    const std::string file = folder + "/p.qmp";
    ASSERT_TRUE(fs::create_directory(folder));
    WriteFile(std::string(c.folder) + "/p.qmp", "old");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chown(folder.c_str(), c.folder_owner, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    const std::string errors = RunAsNobody([&file] {
      std::string check_error, save_error;
      CheckWriteTarget(file, &check_error);
      WriteFileAtomically(file, kWriteNew, &save_error);
      return check_error + "|" + save_error;
    });
    const std::string want =
        c.reason.empty() ? ""
                         : file + ": the folder " + folder + " refused the new file: " + c.reason;
    EXPECT_EQ(errors, want + "|" + want);
    EXPECT_EQ(ReadFile(std::string(c.folder) + "/p.qmp"), c.reason.empty() ? "new" : "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

// A symbolic link is followed only where the kernel's protected-links rule
// follows it, whatever the system's setting: in a sticky, world-writable
// folder only a link of the process's user or of the folder's owner. Root
// saving through another user's link there would replace a file of that
// user's choice.
TEST_F(FileIoTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "gives links and folders to another user, which needs root";
  struct Case {
    const char* folder;
    mode_t mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  } cases[] = {
      {"shared", 01777, 0, 65534, false},
      {"shared-own-link", 01777, 0, 0, true},
      {"shared-owners-link", 01777, 65534, 65534, true},
      {"not-sticky", 0777, 0, 65534, true},
      {"sticky-group", 01775, 0, 65534, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    WriteFile("victim", "victim");
    const std::string folder = Path(c.folder);
    const std::string link = folder + "/out.qmp";
    ASSERT_TRUE(fs::create_directory(folder));
    fs::create_symlink(Path("victim"), link);
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(chown(folder.c_str(), c.folder_owner, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    std::string check_error, save_error;
    const bool checked = CheckWriteTarget(link, &check_error);
    const bool saved = WriteFileAtomically(link, kWriteNew, &save_error);
    EXPECT_EQ(checked, c.followed);
    EXPECT_EQ(saved, c.followed);
    const std::string want = c.followed ? ""
                                        : link + ": the link " + link + " in the shared folder " +
                                              folder + " belongs to another user: not followed";
    EXPECT_EQ(check_error, want);
    EXPECT_EQ(save_error, want);
    EXPECT_EQ(ReadFile("victim"), c.followed ? "new" : "victim");
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

// In a shared folder of a group, a member of the group who saves another
// member's project keeps the file's group, though not its owner, so the
// other member can save it again.
TEST_F(FileIoTest, AMemberOfTheFilesGroupKeepsTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the saves as other users, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string folder = Path("shared");
  const std::string file = folder + "/p.qmp";
  ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_EQ(chown(folder.c_str(), 0, 2000), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0775), 0);
  WriteFile("shared/p.qmp", "old");
  ASSERT_EQ(chown(file.c_str(), 1000, 2000), 0);
  ASSERT_EQ(chmod(file.c_str(), 0664), 0);
  const auto save_as = [&file](uid_t uid) {
    return RunInChild([&file, uid] {
      if (!BecomeUser(uid, uid, {2000})) return std::string("cannot switch users");
      std::string error;
      return WriteFileAtomically(file, kWriteNew, &error) ? std::string("saved") : error;
    });
  };
  EXPECT_EQ(save_as(1001), "saved");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1001u);
  EXPECT_EQ(st.st_gid, 2000u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(save_as(1000), "saved");
}

// No other user can open a new file while it is written, even one who
// watches the folder and opens each new file as it appears: it is made
// readable by its owner alone and gets the old file's owner and mode (here
// root's 0600) before its first byte.
TEST_F(FileIoTest, NoOneElseOpensTheNewFileOfAPrivateSave) {
  if (geteuid() != 0) GTEST_SKIP() << "watches the save as another user, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  WriteFile("p.qmp", "old");
  ASSERT_EQ(chmod(Path("p.qmp").c_str(), 0600), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The watcher counts the new files it could open until "done" appears.
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (!BecomeUser(65534, 65534) || watch < 0 ||
        inotify_add_watch(watch, dir_.c_str(), IN_CREATE) < 0) {
      _exit(100);
    }
    WriteAllBytes(ready[1], "r");
    int opened = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        if (name == "done") _exit(std::min(opened, 99));
        const int fd = open((dir_ / name).c_str(), O_RDONLY);
        if (fd >= 0) {
          ++opened;
          close(fd);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
  close(ready[1]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  const std::string project(1 << 20, 'p');
  // A failed save must not end the test before "done", which ends the watcher.
  for (int i = 0; i < 40; ++i) {
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(
        Path("p.qmp"), [&project](std::ostream& out) { return static_cast<bool>(out << project); },
        &error))
        << error;
  }
  WriteFile("done", "");
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "new files the watcher opened (100: it could not start)";
}

// On a read-only file system the folder refuses the new file, and the
// message names it, as for the other refusals.
TEST_F(FileIoTest, AReadOnlyFileSystemIsNamedAsTheFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "mounts a file system, which needs root";
  const std::string folder = Path("ro");
  const std::string file = folder + "/p.qmp";
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string errors = RunInChild([&folder, &file] {
    // A mount of this child's own, gone with it.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return std::string("skip");
    }
    std::ofstream(file) << "old";
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::string("skip");
    }
    std::string check_error, save_error;
    CheckWriteTarget(file, &check_error);
    WriteFileAtomically(file, kWriteNew, &save_error);
    return check_error + "|" + save_error;
  });
  if (errors == "skip") GTEST_SKIP() << "no mount of a file system of its own here";
  const std::string want =
      file + ": the folder " + folder + " refused the new file: Read-only file system";
  EXPECT_EQ(errors, want + "|" + want);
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
    EXPECT_EQ(ReplaceFile(Path(page), "new page", 0644), 0);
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
  const int err = ReplaceFile(Path("page"), std::string(4185, 'x'), 0644);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(ReadFile("page"), "old page");
  EXPECT_EQ(Files(), std::vector<std::string>{"page"});
}

}  // namespace
