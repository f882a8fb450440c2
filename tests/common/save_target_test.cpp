#include "common/platform/save_target.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/platform/fd_writer.h"
#include "common/platform/unique_fd.h"
#include "netpages/page_file.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"
#include "tests/common/user_text.h"

namespace {

namespace fs = std::filesystem;

using SaveTargetTest = TempFolderTest;

const auto kWriteNew = [](std::ostream& out) {
  out << "new";
  return true;
};

// What the check before the work says of a save to `path`.
bool Check(const std::string& path, std::string* error) {
  return cSaveTarget::Open(path, error).has_value();
}

// Checks `path` and saves what `write` writes to it, as a program does.
bool SaveTo(const std::string& path, const std::function<bool(std::ostream&)>& write,
            std::string* error) {
  const std::optional<cSaveTarget> target = cSaveTarget::Open(path, error);
  return target && target->Save(write, error);
}

// What `f` returns when run as the user and group 65534 ("nobody"), in a
// child process; only root may switch.
std::string RunAsNobody(const std::function<std::string()>& f) {
  return RunInChild([&f] { return BecomeUser(65534, 65534) ? f() : "cannot switch to nobody"; });
}

// What a user who is not root meets: `f` run in a child process, as the
// user 65534 when the test runs as root, else as the test's own user.
std::string RunAsOrdinaryUser(const std::function<std::string()>& f) {
  if (geteuid() != 0) return RunInChild(f);
  return RunAsNobody(f);
}

// WritePageFile on the folder `folder`: "" or the reason it failed.
std::string Replace(const std::string& folder, const std::string& name, std::string_view bytes) {
  const cHeldPlace held{cFd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), folder, "."};
  if (!held.folder.ok()) return "no folder";
  std::string reason;
  return WritePageFile(held, name, bytes, &reason) ? "" : reason;
}

// An ACL entry as the kernel stores it in the extended attribute: a tag
// (owner, named user, owning group, named group, mask, other), read-write-
// execute bits and, for a named one, the id.
struct cAclEntry {
  uint16_t tag;
  uint16_t perm;
  uint32_t id = static_cast<uint32_t>(-1);
};
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;

// The bytes of an ACL of `entries`, given in the kernel's order.
std::string AclBytes(const std::vector<cAclEntry>& entries) {
  std::string bytes("\x02\0\0\0", 4);  // version 2, little-endian
  for (const cAclEntry& e : entries) {
    bytes.append(reinterpret_cast<const char*>(&e.tag), 2);
    bytes.append(reinterpret_cast<const char*>(&e.perm), 2);
    bytes.append(reinterpret_cast<const char*>(&e.id), 4);
  }
  return bytes;
}

// The ACL `name` ("system.posix_acl_access" or "system.posix_acl_default")
// of `path`, empty when it has none.
std::string GetAcl(const std::string& path, const char* name) {
  char buffer[1024];
  const ssize_t n = getxattr(path.c_str(), name, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

bool SetAcl(const std::string& path, const char* name, const std::string& acl) {
  return setxattr(path.c_str(), name, acl.data(), acl.size(), 0) == 0;
}

constexpr const char* kAccess = "system.posix_acl_access";
constexpr const char* kDefault = "system.posix_acl_default";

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

mode_t ModeOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A new project or page gets what any new file in its folder gets: 0666
// less the umask, or, in a folder with a default ACL, what that ACL gives,
// as a file made by `touch` there gets it: the named user keeps write
// through the mask, and others get what the ACL says, not what the umask
// would leave them.
TEST_F(SaveTargetTest, NewFilesGetWhatTheFolderGives) {
  fs::create_directory(Path("team"));
  // setfacl -d -m u::rw-,g::rw-,o::---,u:1001:rw- team
  const bool acls =
      SetAcl(Path("team"), kDefault,
             AclBytes({{kUserObj, 6}, {kUser, 6, 1001}, {kGroupObj, 6}, {kMask, 6}, {kOther, 0}}));
  const mode_t saved_umask = umask(022);
  std::string error;
  EXPECT_TRUE(SaveTo(Path("new.qmp"), kWriteNew, &error)) << error;
  EXPECT_EQ(Replace(dir_, "page.html", "page"), "");
  EXPECT_TRUE(SaveTo(Path("team/new.qmp"), kWriteNew, &error)) << error;
  EXPECT_EQ(Replace(Path("team"), "page.html", "page"), "");
  close(open(Path("team/touched").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  umask(saved_umask);
  EXPECT_EQ(ModeOf(Path("new.qmp")), 0644u);
  EXPECT_EQ(ModeOf(Path("page.html")), 0644u);
  if (!acls) GTEST_SKIP() << "no ACLs on this file system";
  ASSERT_EQ(ModeOf(Path("team/touched")), 0660u);
  ASSERT_NE(GetAcl(Path("team/touched"), kAccess), "");
  for (const char* name : {"team/new.qmp", "team/page.html"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ModeOf(Path(name)), 0660u);
    EXPECT_EQ(GetAcl(Path(name), kAccess), GetAcl(Path("team/touched"), kAccess));
  }
}

// A save over a file keeps what writing it in place would keep: its mode
// with the set-user-ID and set-group-ID bits, which a write by a user who is
// not root clears, so they are given again after the last byte; its access
// ACL (the user it lets write still may, the group bits stay its mask); and
// as root its owner and group.
TEST_F(SaveTargetTest, ASaveKeepsModeSetIdBitsAclAndOwner) {
  // u::rw-,u:1001:rw-,g::---,m::rw-,o::---: mode 0660, the group's bits the mask.
  const std::string acl =
      AclBytes({{kUserObj, 6}, {kUser, 6, 1001}, {kGroupObj, 0}, {kMask, 6}, {kOther, 0}});
  const std::string folder = Path("own");
  ASSERT_TRUE(fs::create_directory(folder));
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  }
  // The owner's own saves, as a user who is not root.
  const std::string kept = RunAsOrdinaryUser([&] {
    const std::string setid = folder + "/setid.qmp", shared = folder + "/acl.qmp";
    std::ofstream(setid) << "old";
    std::ofstream(shared) << "old";
    if (chmod(setid.c_str(), 06754) != 0 || ModeOf(setid) != 06754) return std::string("setup");
    const bool acls = SetAcl(shared, kAccess, acl);
    std::string error;
    if (!SaveTo(setid, kWriteNew, &error) || !SaveTo(shared, kWriteNew, &error)) {
      return error;
    }
    std::ostringstream out;
    out << std::oct << ModeOf(setid) << " " << ModeOf(shared) << " "
        << (!acls || GetAcl(shared, kAccess) == acl ? "acl kept" : "acl lost");
    return out.str();
  });
  EXPECT_EQ(kept, "6754 660 acl kept");
  if (geteuid() != 0) GTEST_SKIP() << "keeping another user's ownership needs root";
  WriteFile("theirs.qmp", "old");
  ASSERT_EQ(chown(Path("theirs.qmp").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(Path("theirs.qmp").c_str(), 06754), 0);
  const bool acls =
      SetAcl(Path("theirs.qmp"), kAccess,
             AclBytes({{kUserObj, 7}, {kUser, 6, 1001}, {kGroupObj, 5}, {kMask, 7}, {kOther, 4}}));
  const std::string before = GetAcl(Path("theirs.qmp"), kAccess);
  const mode_t mode = ModeOf(Path("theirs.qmp"));
  std::string error;
  ASSERT_TRUE(SaveTo(Path("theirs.qmp"), kWriteNew, &error)) << error;
  struct stat st;
  ASSERT_EQ(stat(Path("theirs.qmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, mode);
  if (acls) {
    EXPECT_EQ(GetAcl(Path("theirs.qmp"), kAccess), before);
  }
  EXPECT_EQ(ReadFile("theirs.qmp"), "new");
}

// The open descriptor of the new file in `folder` while it is written: the
// only regular file there that this process holds open for writing.
int NewFileIn(const fs::path& folder) {
  struct stat in;
  if (stat(folder.c_str(), &in) != 0) return -1;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(e.path().filename());
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == in.st_dev &&
        (fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY &&
        fs::read_symlink(e.path()).string().rfind(folder.string() + "/", 0) == 0) {
      return fd;
    }
  }
  return -1;
}

// The new file that replaces another has that one's owner, group, access
// ACL and permission bits before its first byte, so it is at no time open to
// anyone the saved file would not let in: seen from inside the write,
// through the descriptor the bytes go to.
TEST_F(SaveTargetTest, TheNewFileHasItsAccessBeforeItsFirstByte) {
  WriteFile("p.qmp", "old");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Path("p.qmp").c_str(), 65534, 65534), 0);
  }
  const bool acls =
      SetAcl(Path("p.qmp"), kAccess,
             AclBytes({{kUserObj, 6}, {kUser, 4, 1001}, {kGroupObj, 0}, {kMask, 4}, {kOther, 0}}));
  if (!acls) {
    ASSERT_EQ(chmod(Path("p.qmp").c_str(), 0600), 0);
  }
  struct stat want;
  ASSERT_EQ(stat(Path("p.qmp").c_str(), &want), 0);
  const std::string want_acl = GetAcl(Path("p.qmp"), kAccess);
  std::string seen;
  std::string error;
  ASSERT_TRUE(SaveTo(
      Path("p.qmp"),
      [&](std::ostream& out) {
        const int fd = NewFileIn(dir_);
        struct stat st = {};
        char acl[256];
        const ssize_t n = fd < 0 ? -1 : fgetxattr(fd, kAccess, acl, sizeof acl);
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_size != 0) {
          seen = "no new file";
        } else {
          seen = st.st_uid == want.st_uid && st.st_gid == want.st_gid &&
                         (st.st_mode & 07777) == (want.st_mode & 07777) &&
                         std::string(acl, n > 0 ? static_cast<size_t>(n) : 0) == want_acl
                     ? "as saved"
                     : "other access";
        }
        out << "new";
        return true;
      },
      &error))
      << error;
  EXPECT_EQ(seen, "as saved");
}

// The check that the file may be written asks the file that was checked,
// not its name, which may hold another file by then: user 65534 saves
// their read-only p.qmp (0444) while a process swaps it with their writable
// q.qmp (0666, RENAME_EXCHANGE, over and over). A save is refused, or
// replaces the writable file and keeps its mode; a new file of mode 0444
// would be the read-only one replaced. Before each save the two files are
// made read-only and writable again, whichever names they hold.
TEST_F(SaveTargetTest, TheWriteCheckAsksTheCheckedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the saves as another user, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string folder = Path("own");
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string read_only = folder + "/p.qmp", writable = folder + "/q.qmp";
  std::ofstream(read_only) << "old";
  std::ofstream(writable) << "old";
  ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
  ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
  for (const std::string& path : {folder, read_only, writable}) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  const pid_t swapper = fork();
  if (swapper == 0) {
    for (;;) renameat2(AT_FDCWD, read_only.c_str(), AT_FDCWD, writable.c_str(), RENAME_EXCHANGE);
  }
  const std::string replaced = RunAsNobody([&] {
    int wrongly = 0;
    for (int i = 0; i < 300; ++i) {
      for (const auto& [path, mode] : {std::pair{read_only, 0444}, {writable, 0666}}) {
        cFd file;
        for (int tries = 0; !file.ok() && tries < 1000; ++tries) {  // the other file came
          chmod(path.c_str(), 0666);
          file.Reset(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        }
        if (WriteAllBytes(file.get(), "old") != 0 || fchmod(file.get(), mode) != 0) {
          return std::string("cannot set up");
        }
      }
      std::string error;
      if (!SaveTo(read_only, kWriteNew, &error)) continue;
      for (const std::string& path : {read_only, writable}) {
        // One descriptor for mode and bytes: the names keep changing.
        const cFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st;
        char bytes[4] = {};
        if (fstat(file.get(), &st) == 0 && (st.st_mode & 0777) == 0444 &&
            read(file.get(), bytes, 3) == 3 && std::string(bytes) == "new") {
          ++wrongly;
        }
      }
      if (wrongly > 0) break;
    }
    return std::to_string(wrongly);
  });
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(replaced, "0") << "read-only files that the saves replaced";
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
  const pid_t swapper = fork();
  if (swapper == 0) {
    if (!BecomeUser(1000, 1000)) _exit(1);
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

// An append-only or immutable file (chattr +a, +i) is not replaced, and the
// check before the work finds it, so no work is done for a save that the
// kernel would refuse at the rename.
TEST_F(SaveTargetTest, AnAppendOnlyOrImmutableFileIsFoundBeforeTheWork) {
  if (geteuid() != 0) GTEST_SKIP() << "sets file attributes, which needs root";
  for (const int flag : {FS_APPEND_FL, FS_IMMUTABLE_FL}) {
    SCOPED_TRACE(flag == FS_APPEND_FL ? "append-only" : "immutable");
    WriteFile("p.qmp", "old");
    const cFd file(open(Path("p.qmp").c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    ASSERT_EQ(ioctl(file.get(), FS_IOC_GETFLAGS, &flags), 0);
    flags |= flag;
    if (ioctl(file.get(), FS_IOC_SETFLAGS, &flags) != 0) {
      GTEST_SKIP() << "no such attributes on this file system";
    }
    std::string check_error, save_error;
    EXPECT_FALSE(Check(Path("p.qmp"), &check_error));
    EXPECT_FALSE(SaveTo(Path("p.qmp"), kWriteNew, &save_error));
    flags &= ~flag;
    ASSERT_EQ(ioctl(file.get(), FS_IOC_SETFLAGS, &flags), 0);
    const std::string want = Path("p.qmp") + ": the file is append-only or immutable: not replaced";
    EXPECT_EQ(check_error, want);
    EXPECT_EQ(save_error, want);
    EXPECT_EQ(ReadFile("p.qmp"), "old");
    EXPECT_EQ(Files(), std::vector<std::string>{"p.qmp"});
  }
}

// Another user's link is not followed on any part of the path: a folder of
// the path that is another user's link in a sticky, world-writable folder
// (a /tmp/work that leads to a folder of root's) is refused for a project
// and for a pages folder alike, before anything is written.
TEST_F(SaveTargetTest, AnotherUsersLinkInsideThePathIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "gives a link to another user, which needs root";
  ASSERT_TRUE(fs::create_directory(Path("shared")));
  ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
  ASSERT_TRUE(fs::create_directory(Path("root-only")));
  WriteFile("root-only/project.qmp", "root's");
  fs::create_symlink(Path("root-only"), Path("shared/work"));
  ASSERT_EQ(lchown(Path("shared/work").c_str(), 1000, 1000), 0);
  const std::string link = Path("shared/work");
  const std::string file = link + "/project.qmp";
  std::string check_error, save_error;
  EXPECT_FALSE(Check(file, &check_error));
  EXPECT_FALSE(SaveTo(file, kWriteNew, &save_error));
  const std::string because = ": the link " + link + " in the shared folder " + Path("shared") +
                              " belongs to another user (" + UserText(1000) + "): not followed";
  EXPECT_EQ(check_error, file + because);
  EXPECT_EQ(save_error, file + because);
  cWalkFailure failure;
  EXPECT_FALSE(FindWriteFolder(link + "/site/", &failure));
  EXPECT_EQ(failure.Text(link + "/site/"), link + "/site/" + because);
  EXPECT_EQ(ReadFile("root-only/project.qmp"), "root's");
  // The same link of root's own is followed.
  ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
  EXPECT_TRUE(SaveTo(file, kWriteNew, &save_error)) << save_error;
  EXPECT_EQ(ReadFile("root-only/project.qmp"), "new");
}

// A folder that refuses the new file is named as the reason, though the
// file itself may be written, and the check before the work finds it: a
// read-only folder, and a sticky folder whose file belongs to another user
// (but for the folder's owner, who may replace any file in a sticky folder
// that no one else may write).
TEST_F(SaveTargetTest, AFolderThatRefusesTheNewFileIsNamed) {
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
      {"sticky-own", 01755, 65534, ""},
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
      Check(file, &check_error);
      SaveTo(file, kWriteNew, &save_error);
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

// In a sticky folder that its group or others may write, a file that
// belongs neither to the saver nor to the folder's owner is not replaced,
// whoever saves, root too, whatever fs.protected_regular says: not as the
// project, not as a page. Root's results would else become that user's
// file, and a page save would remove it. The message names its owner.
TEST_F(SaveTargetTest, AnotherUsersFileInASharedStickyFolderIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "gives files to other users, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  struct Case {
    const char* folder;
    mode_t mode;
    uid_t folder_owner, file_owner, saver;
    bool replaced;
  } cases[] = {
      {"root saves a user's file", 01777, 0, 65534, 0, false},
      {"the group may write", 01770, 0, 65534, 0, false},
      {"the folder's owner saves another's file", 01777, 65534, 0, 65534, false},
      {"no one else may write", 01755, 0, 65534, 0, true},
      {"not sticky", 0777, 0, 65534, 0, true},
      {"the folder owner's file", 01777, 65534, 65534, 0, true},
      {"the saver's own file", 01777, 0, 65534, 65534, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = Path(c.folder);
    ASSERT_TRUE(fs::create_directory(folder));
    for (const char* name : {"p.qmp", "page.html"}) {
      const std::string file = folder + "/" + name;
      std::ofstream(file) << "old";
      ASSERT_EQ(chown(file.c_str(), c.file_owner, c.file_owner), 0);
      ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    }
    ASSERT_EQ(chown(folder.c_str(), c.folder_owner, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    const std::string file = folder + "/p.qmp";
    const std::string errors = RunInChild([&] {
      if (c.saver != 0 && !BecomeUser(c.saver, c.saver)) return std::string("cannot switch");
      std::string check_error, save_error;
      Check(file, &check_error);
      SaveTo(file, kWriteNew, &save_error);
      return check_error + "|" + save_error + "|" + Replace(folder, "page.html", "new");
    });
    const std::string refusal = "the file in the shared folder " + folder +
                                " belongs to another user (" + UserText(c.file_owner) +
                                "): not replaced";
    const std::string want = c.replaced ? "" : file + ": " + refusal;
    EXPECT_EQ(errors, want + "|" + want + "|" + (c.replaced ? "" : refusal));
    for (const char* name : {"p.qmp", "page.html"}) {
      EXPECT_EQ(ReadFile(std::string(c.folder) + "/" + name), c.replaced ? "new" : "old") << name;
    }
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.replaced && c.saver != 0 ? c.saver : c.file_owner);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  }
}

// A symbolic link in a folder that its group or others may write, sticky or
// not, is followed only when it is the process's user's, the folder's
// owner's or root's. Root saving through another user's link there would
// replace a file of that user's choice.
TEST_F(SaveTargetTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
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
      {"not-sticky", 0777, 0, 65534, false},
      {"sticky-group", 01775, 0, 65534, false},
      {"not-shared", 0755, 0, 65534, true},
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
    const bool checked = Check(link, &check_error);
    const bool saved = SaveTo(link, kWriteNew, &save_error);
    EXPECT_EQ(checked, c.followed);
    EXPECT_EQ(saved, c.followed);
    const std::string want = c.followed ? ""
                                        : link + ": the link " + link + " in the shared folder " +
                                              folder + " belongs to another user (" +
                                              UserText(c.link_owner) + "): not followed";
    EXPECT_EQ(check_error, want);
    EXPECT_EQ(save_error, want);
    EXPECT_EQ(ReadFile("victim"), c.followed ? "new" : "victim");
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

// In a shared folder of a group, a member of the group who saves another
// member's project keeps the file's group, though not its owner, so the
// other member can save it again. With the group it keeps the set-group-ID
// bit, but not the set-user-ID bit: the file would then run as the saver.
TEST_F(SaveTargetTest, AMemberOfTheFilesGroupKeepsTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the saves as other users, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string folder = Path("shared");
  const std::string file = folder + "/p.qmp";
  ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_EQ(chown(folder.c_str(), 0, 2000), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0775), 0);
  WriteFile("shared/p.qmp", "old");
  ASSERT_EQ(chown(file.c_str(), 1000, 2000), 0);
  ASSERT_EQ(chmod(file.c_str(), 06775), 0);
  const auto save_as = [&file](uid_t uid) {
    return RunInChild([&file, uid] {
      if (!BecomeUser(uid, uid, {2000})) return std::string("cannot switch users");
      std::string error;
      return SaveTo(file, kWriteNew, &error) ? std::string("saved") : error;
    });
  };
  EXPECT_EQ(save_as(1001), "saved");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1001u);
  EXPECT_EQ(st.st_gid, 2000u);
  EXPECT_EQ(st.st_mode & 07777, 02775u);
  EXPECT_EQ(save_as(1000), "saved");
}

// No other user can open a new file while it is written, even one who
// watches the folder and opens each new file as it appears: it is made
// readable by its owner alone and gets the old file's owner and mode (here
// root's 0600) before its first byte. The file is made with a name of its
// own, as on a file system that cannot make one without: an unnamed file
// would give the watcher nothing to open.
TEST_F(SaveTargetTest, NoOneElseOpensTheNewFileOfAPrivateSave) {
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
    const std::optional<cSaveTarget> target = cSaveTarget::Open(Path("p.qmp"), &error);
    EXPECT_TRUE(
        target &&
        target->Save([&project](std::ostream& out) { return static_cast<bool>(out << project); },
                     &error, cNewFile::cNaming::kNamedOnly))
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

// Without /proc (a minimal container, a chroot) a save over a file works
// as with it and keeps the file's ACL, read through a descriptor of the
// checked file, for root and for the file's owner. A file that its user may
// write but not read (0222) has its ACL read through /proc alone: without
// /proc the check before the work refuses it with the save's words; with
// /proc it is saved.
TEST_F(SaveTargetTest, ASaveOverAFileNeedsNoProc) {
  if (geteuid() != 0) GTEST_SKIP() << "mounts a file system, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string folder = Path("own");
  ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  const std::string roots = folder + "/root.qmp", own = folder + "/own.qmp",
                    write_only = folder + "/write-only.qmp";
  const std::string acl =
      AclBytes({{kUserObj, 6}, {kUser, 6, 1001}, {kGroupObj, 0}, {kMask, 6}, {kOther, 0}});
  for (const std::string& file : {roots, own, write_only}) std::ofstream(file) << "old";
  ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(write_only.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(write_only.c_str(), 0222), 0);
  const bool acls = SetAcl(roots, kAccess, acl) && SetAcl(own, kAccess, acl);
  const auto save = [](const std::string& file) {
    std::string error;
    return SaveTo(file, kWriteNew, &error) ? std::string("saved") : error;
  };
  const std::string results = RunInChild([&] {
    // A mount of this child's own, gone with it.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/proc", "tmpfs", 0, "size=64k") != 0) {
      return std::string("skip");
    }
    const std::string as_root = save(roots);
    if (!BecomeUser(65534, 65534)) return std::string("cannot switch");
    std::string check_error;
    Check(write_only, &check_error);
    return as_root + "|" + save(own) + "|" + check_error + "|" + save(write_only);
  });
  if (results == "skip") GTEST_SKIP() << "no mount of a file system of its own here";
  const std::string refused =
      write_only + ": the file may not be read, and without /proc its access ACL cannot be read";
  EXPECT_EQ(results, "saved|saved|" + refused + "|" + refused);
  EXPECT_EQ(ReadFile("own/root.qmp") + ReadFile("own/own.qmp"), "newnew");
  if (acls) {
    EXPECT_EQ(GetAcl(roots, kAccess), acl);
    EXPECT_EQ(GetAcl(own, kAccess), acl);
  }
  EXPECT_EQ(RunAsNobody([&] { return save(write_only); }), "saved");
  EXPECT_EQ(ModeOf(write_only), 0222u);
  EXPECT_EQ(ReadFile("own/write-only.qmp"), "new");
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

// A replaced file is never written through: a link at its name (symbolic,
// dangling or hard) or a FIFO is replaced by the new file, and whatever the
// old name pointed at keeps its bytes.
TEST_F(SaveTargetTest, ReplaceNeverWritesThroughTheName) {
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
    EXPECT_EQ(Replace(Path("pages"), name, "new page"), "");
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
TEST_F(SaveTargetTest, FailedReplaceKeepsTheOldFile) {
  WriteFile("page", "old page");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string reason = Replace(dir_, "page", std::string(4185, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(ReadFile("page"), "old page");
  EXPECT_EQ(Files(), std::vector<std::string>{"page"});
}

}  // namespace
