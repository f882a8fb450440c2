#include "common/platform/replaced_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/platform/fd_writer.h"
#include "common/platform/save_target.h"
#include "tests/common/acl.h"
#include "tests/common/child_process.h"
#include "tests/common/save_runs.h"
#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using ReplacedFileTest = TempFolderTest;

// A save over a file keeps what writing it in place would keep: its mode
// with the set-user-ID and set-group-ID bits, which a write by a user who is
// not root clears, so they are given again after the last byte; its access
// ACL (the user it lets write still may, the group bits stay its mask); and
// as root its owner and group.
TEST_F(ReplacedFileTest, ASaveKeepsModeSetIdBitsAclAndOwner) {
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
TEST_F(ReplacedFileTest, TheNewFileHasItsAccessBeforeItsFirstByte) {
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

// In a shared folder of a group, a member of the group who saves another
// member's project keeps the file's group, though not its owner, so the
// other member can save it again. With the group it keeps the set-group-ID
// bit, but not the set-user-ID bit: the file would then run as the saver.
TEST_F(ReplacedFileTest, AMemberOfTheFilesGroupKeepsTheGroup) {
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
TEST_F(ReplacedFileTest, NoOneElseOpensTheNewFileOfAPrivateSave) {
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

// Without /proc (a minimal container, a chroot) a save over a file works
// as with it and keeps the file's ACL, read through a descriptor of the
// checked file, for root and for the file's owner. A file that its user may
// write but not read (0222) has its ACL read through /proc alone: without
// /proc the check before the work refuses it with the save's words; with
// /proc it is saved.
TEST_F(ReplacedFileTest, ASaveOverAFileNeedsNoProc) {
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

}  // namespace
