#include "common/platform/save_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/platform/fd_writer.h"
#include "common/platform/unique_fd.h"
#include "tests/common/child_process.h"
#include "tests/common/save_runs.h"
#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using SaveTargetTest = TempFolderTest;

// Whatever way the write fails, the new file is gone and the target keeps
// its bytes.
TEST_F(SaveTargetTest, FailedWriteLeavesTheTargetAndNoNewFile) {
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
      EXPECT_FALSE(SaveTo(Path("p.qmp"), c.write, &error));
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
TEST_F(SaveTargetTest, WritesATargetWithTheLongestNameTheFolderTakes) {
  const std::string name(NAME_MAX - 5, 'n');
  std::string error;
  const auto write = [](std::ostream& out) {
    out << "new";
    return true;
  };
  ASSERT_TRUE(SaveTo(Path(name), write, &error)) << error;
  EXPECT_EQ(ReadFile(name), "new");
  EXPECT_EQ(Files(), std::vector<std::string>{name});
}

// A save never turns a device, FIFO, socket or folder into a regular file;
// a symbolic link is followed, also to a target that does not exist yet,
// and stays a link.
TEST_F(SaveTargetTest, SaveReplacesOnlyRegularFilesAndFollowsLinks) {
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
    EXPECT_FALSE(SaveTo(Path(name), kWriteNew, &error));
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
    ASSERT_TRUE(SaveTo(Path(link), kWriteNew, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(Path(link)));
    EXPECT_EQ(ReadFile(target), "new");
  }
  fs::create_symlink("loop", Path("loop"));
  std::string error;
  EXPECT_FALSE(SaveTo(Path("loop"), kWriteNew, &error));
  EXPECT_EQ(error, Path("loop") + ": Too many levels of symbolic links");
}

// What the save refuses, the check before the work refuses with the same
// text, and neither writes anything. Among them are the names of open
// descriptors, whatever is behind them: a pipe, a file open for appending
// (a log that the save would replace), a removed file whose link text names
// another file beside it ("gone (deleted)").
TEST_F(SaveTargetTest, CheckRefusesWhatTheSaveRefusesWithTheSameText) {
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
    EXPECT_FALSE(Check(path, &check_error));
    EXPECT_EQ(check_error, want);
    EXPECT_FALSE(SaveTo(path, kWriteNew, &save_error));
    EXPECT_EQ(save_error, want);
  }
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  close(log);
  close(removed);
  std::string error;
  EXPECT_TRUE(Check(Path("new.qmp"), &error)) << error;
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"fifo", "file", "folder", "gone (deleted)", "log", "loop"}));
  EXPECT_EQ(ReadFile("log"), "earlier lines");
  EXPECT_EQ(ReadFile("gone (deleted)"), "another file");
}

// What the check found is what is judged later (is the old file a
// project?): its descriptor is open for reading from the check on, so a
// FIFO that another process puts at the name afterwards, with a writer that
// never ends, is not read. A new file has nothing to judge.
TEST_F(SaveTargetTest, TheReplacedFileIsTheOneTheCheckFound) {
  WriteFile("p.qmp", "checked");
  std::string error;
  const std::optional<cSaveTarget> target = cSaveTarget::Open(Path("p.qmp"), &error);
  ASSERT_TRUE(target) << error;
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  const cFd writer(open(Path("fifo").c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(writer.ok());
  ASSERT_EQ(WriteAllBytes(writer.get(), "from the FIFO"), 0);
  ASSERT_EQ(rename(Path("fifo").c_str(), Path("p.qmp").c_str()), 0);
  char bytes[32];
  const ssize_t n = read(target->replaced(), bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0), "checked");
  const std::optional<cSaveTarget> fresh = cSaveTarget::Open(Path("new.qmp"), &error);
  ASSERT_TRUE(fresh) << error;
  EXPECT_EQ(fresh->replaced(), -1);
}

// User 1000's folder alice/b holds their victim.conf, and their link
// alice/link leads to a folder of root's alone that holds root's; Swap()
// exchanges the two names (RENAME_EXCHANGE), as their owner may.
class SwappedFolderTest : public SaveTargetTest {
 protected:
  void SetUp() override {
    SaveTargetTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "swaps another user's folder, which needs root";
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_TRUE(fs::create_directories(Path("alice/b")));
    ASSERT_TRUE(fs::create_directory(Path("private")));
    ASSERT_EQ(chmod(Path("private").c_str(), 0700), 0);
    WriteFile("alice/b/victim.conf", "alice's");
    WriteFile("private/victim.conf", "root's");
    ASSERT_EQ(chmod(Path("private/victim.conf").c_str(), 0600), 0);
    fs::create_symlink(Path("private"), Path("alice/link"));
    for (const char* name : {"alice", "alice/b", "alice/b/victim.conf"}) {
      ASSERT_EQ(chown(Path(name).c_str(), 1000, 1000), 0);
    }
    ASSERT_EQ(lchown(Path("alice/link").c_str(), 1000, 1000), 0);
    folder_ = Path("alice/b");
    link_ = Path("alice/link");
  }

  bool Swap() const {
    return renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) == 0;
  }

  std::string folder_, link_;
};

// A swapped folder on the path never lands a save elsewhere than where the
// walk found it: while user 1000 swaps their folder alice/b with their link
// to a folder of root's alone (RENAME_EXCHANGE, over and over), root saves
// alice/b/victim.conf. Whichever of the two the save reached, the file it
// replaced keeps its own owner: root's file there never becomes user 1000's.
TEST_F(SwappedFolderTest, ASwappedFolderNeverGivesAwayRootsFile) {
  const pid_t parent = getpid();
  const pid_t swapper = fork();
  if (swapper == 0) {
    // It ends with the test, however the test ends (set after the switch,
    // which clears it).
    if (!BecomeUser(1000, 1000) || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
      _exit(1);
    }
    for (;;) Swap();
  }
  int given_away = 0;
  for (int i = 0; i < 500; ++i) {
    std::string error;
    SaveTo(Path("alice/b/victim.conf"), kWriteNew, &error);
    struct stat st;
    if (stat(Path("private/victim.conf").c_str(), &st) == 0 && st.st_uid != 0) {
      ++given_away;
      chown(Path("private/victim.conf").c_str(), 0, 0);
    }
  }
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(given_away, 0) << "saves of 500 after which root's file belonged to user 1000";
}

// A save is held by the folder its check found: user 1000 swapping their
// folder with their link to a folder of root's alone after the check (as
// during the load) moves the save nowhere; it lands in the folder that was
// checked, wherever that is now, and root's file keeps its bytes and owner.
TEST_F(SwappedFolderTest, ASaveLandsInTheFolderItsCheckFound) {
  std::string error;
  const std::optional<cSaveTarget> target = cSaveTarget::Open(Path("alice/b/victim.conf"), &error);
  ASSERT_TRUE(target) << error;
  ASSERT_EQ(RunInChild([this] { return BecomeUser(1000, 1000) && Swap() ? "swapped" : "no swap"; }),
            "swapped");
  ASSERT_TRUE(target->Save(kWriteNew, &error)) << error;
  EXPECT_EQ(ReadFile("private/victim.conf"), "root's");
  EXPECT_EQ(ReadFile("alice/link/victim.conf"), "new");
  struct stat st;
  ASSERT_EQ(stat(Path("alice/link/victim.conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1000u);
}

// A folder that its user may write but not list (0333) takes the save, and
// a folder that cannot be opened for its sync counts as synced: the save is
// done and says so, since a retry of a done step would do it twice.
TEST_F(SaveTargetTest, AFolderThatCannotBeListedCountsAsSynced) {
  const std::string folder = Path("drop");
  ASSERT_TRUE(fs::create_directory(folder));
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  }
  const std::string saved = RunAsOrdinaryUser([&folder] {
    if (chmod(folder.c_str(), 0333) != 0) return std::string("setup");
    std::string error;
    const bool ok = SaveTo(folder + "/p.qmp", kWriteNew, &error) &&
                    SaveTo(folder + "/p.qmp", kWriteNew, &error);
    return ok ? std::string("saved") : error;
  });
  EXPECT_EQ(saved, "saved");
  EXPECT_EQ(ReadFile("drop/p.qmp"), "new");
  chmod(folder.c_str(), 0755);
}

// On a read-only file system the folder refuses the new file, and the
// message names it, as for the other refusals.
TEST_F(SaveTargetTest, AReadOnlyFileSystemIsNamedAsTheFolder) {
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
    Check(file, &check_error);
    SaveTo(file, kWriteNew, &save_error);
    return check_error + "|" + save_error;
  });
  if (errors == "skip") GTEST_SKIP() << "no mount of a file system of its own here";
  const std::string want =
      file + ": the folder " + folder + " refused the new file: Read-only file system";
  EXPECT_EQ(errors, want + "|" + want);
}

// Makes getrandom fail with ENOSYS in this process from now on, as on a
// system without that random source; for a child process only.
bool BreakRandomSource() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Leaves the process `free` descriptors below its limit.
bool KeepFreeDescriptors(int free) {
  const int first = dup(0);
  if (first < 0) return false;
  close(first);
  const struct rlimit limit = {static_cast<rlim_t>(first + 8), static_cast<rlim_t>(first + 8)};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  std::vector<int> held;
  for (int fd; (fd = dup(0)) >= 0;) held.push_back(fd);
  if (errno != EMFILE || static_cast<int>(held.size()) < free) return false;
  for (int i = 0; i < free; ++i) close(held[held.size() - 1 - i]);
  return true;
}

// A save that fails after its checks says what failed; only a refusal of
// the folder itself names the folder: too many open files for the new
// file, a random source that fails for its name, a folder put at the name
// during the write.
TEST_F(SaveTargetTest, AFailedSaveSaysWhatFailed) {
  const std::string file = Path("p.qmp");
  const auto folder_at_the_name = [&file](std::ostream& out) {
    fs::rename(file, file + ".moved");
    fs::create_directory(file);
    return static_cast<bool>(out << "new");
  };
  struct Case {
    const char* name;
    std::function<bool()> before;  // in the child, after the check
    std::function<bool(std::ostream&)> write;
    std::string reason;
  } cases[] = {
      // The check's handle and reader open; the new file finds no room.
      {"too many open files", [] { return KeepFreeDescriptors(2); }, kWriteNew,
       ": cannot make the new file in the folder " + dir_.string() + ": Too many open files"},
      {"no random source", BreakRandomSource, kWriteNew,
       ": the system's random source failed: Function not implemented"},
      {"a folder at the name", [] { return true; }, folder_at_the_name,
       ": renaming the new file over it failed: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("p.qmp", "old");
    const std::string error = RunInChild([&] {
      std::string error;
      const std::optional<cSaveTarget> target = cSaveTarget::Open(file, &error);
      if (!target) return error;
      if (!c.before()) return std::string("cannot set up");
      return target->Save(c.write, &error) ? std::string("saved") : error;
    });
    EXPECT_EQ(error, file + c.reason);
    if (fs::is_directory(file)) {
      fs::remove(file);
      fs::rename(file + ".moved", file);
    }
    EXPECT_EQ(ReadFile("p.qmp"), "old");
    EXPECT_EQ(Files(), std::vector<std::string>{"p.qmp"});
  }
}

}  // namespace
