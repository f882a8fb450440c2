#include "common/platform/path_walk.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/fd_writer.h"
#include "common/platform/file_io.h"
#include "common/platform/save_target.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"
#include "tests/common/user_text.h"

namespace {

namespace fs = std::filesystem;

using PathWalkTest = TempFolderTest;

constexpr uid_t kAlice = 1001, kBob = 1002, kCarol = 1003;
constexpr gid_t kTeam = 2000;

// What `f` returns when run in a child process as the user `uid` (group
// `uid`, and the team's group); only root may switch.
std::string RunAs(uid_t uid, const std::function<std::string()>& f) {
  return RunInChild(
      [uid, &f] { return BecomeUser(uid, uid, {kTeam}) ? f() : "cannot switch users"; });
}

// What a read of `path` gives: its bytes, or the reason it failed, marked
// "refused: " where a link was refused.
std::string ReadText(const std::string& path) {
  cReadFailure failure;
  const std::optional<std::string> bytes = ReadFileBytes(path, &failure);
  if (bytes) return *bytes;
  return (failure.refused ? "refused: " : "") + failure.reason;
}

// What the walk of a write to `path` gives: "found", or the refusal.
std::string WriteText(const std::string& path) {
  cWalkFailure failure;
  return FindWritePlace(path, &failure) ? "found" : failure.Text(path);
}

// Gives `path` an access ACL that lets the user `uid` read, write and
// search, its mask showing in the group bits.
bool AllowUser(const std::string& path, uid_t uid) {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  constexpr uint32_t kNone = static_cast<uint32_t>(-1);
  // The owner, the named user, the owning group, the mask, the others.
  const Entry entries[] = {
      {0x01, 7, kNone}, {0x02, 7, uid}, {0x04, 5, kNone}, {0x10, 7, kNone}, {0x20, 0, kNone}};
  std::string bytes("\x02\0\0\0", 4);  // version 2, little-endian
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

// In a folder that its group or others may write, sticky or not, a link is
// followed only when it is the reader's or writer's own, the folder's
// owner's or root's: on the last part of the path and on a folder of it,
// for reads and writes alike. Alice's link in the team's folder, given as
// Bob's input or root's output, would lead them to a file of her choice.
TEST_F(PathWalkTest, AnotherUsersLinkInAFolderOthersMayWriteIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "gives links and folders to other users, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  WriteFile("target", "target's bytes");
  ASSERT_EQ(chmod(Path("target").c_str(), 0644), 0);
  struct Case {
    const char* folder;
    mode_t mode;
    uid_t folder_owner;
    bool acl;  // an ACL entry lets Alice write
    uid_t link_owner;
    uid_t runner;
    bool followed;
  } cases[] = {
      {"team", 02770, 0, false, kAlice, kBob, false},
      {"team-runners-link", 02770, 0, false, kBob, kBob, true},
      {"team-roots-link", 02770, 0, false, 0, kBob, true},
      {"team-owners-link", 02770, kCarol, false, kCarol, kBob, true},
      {"team-root-runs", 02770, 0, false, kAlice, 0, false},
      {"others-write", 0777, 0, false, kAlice, kBob, false},
      {"sticky", 01777, 0, false, kAlice, kBob, false},
      {"sticky-group", 01770, 0, false, kAlice, kBob, false},
      {"acl-named-user", 0750, 0, true, kAlice, kBob, false},
      {"group-reads-only", 0750, 0, false, kAlice, kBob, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = Path(c.folder);
    const std::string file_link = folder + "/pins.qmx";
    const std::string folder_link = folder + "/work";
    ASSERT_TRUE(fs::create_directory(folder));
    fs::create_symlink(Path("target"), file_link);
    fs::create_symlink(dir_, folder_link);
    ASSERT_EQ(lchown(file_link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(lchown(folder_link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(chown(folder.c_str(), c.folder_owner, kTeam), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    if (c.acl) {
      ASSERT_TRUE(AllowUser(folder, kAlice));
      struct stat st;
      ASSERT_EQ(stat(folder.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0770u) << "the ACL's mask shows in the group bits";
    }
    const std::string through = folder_link + "/target";
    const std::string got = RunAs(c.runner, [&] {
      return ReadText(file_link) + "|" + ReadText(through) + "|" + WriteText(file_link) + "|" +
             WriteText(through);
    });
    const auto because = [&](const std::string& link) {
      return "the link " + link + " in the shared folder " + folder + " belongs to another user (" +
             UserText(kAlice) + "): not followed";
    };
    const std::string want = c.followed ? "target's bytes|target's bytes|found|found"
                                        : "refused: " + because(file_link) +
                                              "|refused: " + because(folder_link) + "|" +
                                              file_link + ": " + because(file_link) + "|" +
                                              through + ": " + because(folder_link);
    EXPECT_EQ(got, want);
  }
}

// The refusal names the link's owner by the user name, or by the number
// where the system has no name for it.
TEST_F(PathWalkTest, TheRefusalNamesTheLinksOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "gives links to other users, which needs root";
  std::optional<std::pair<uid_t, std::string>> named;
  setpwent();
  for (const struct passwd* entry; !named && (entry = getpwent()) != nullptr;) {
    if (entry->pw_uid != 0) named.emplace(entry->pw_uid, entry->pw_name);
  }
  endpwent();
  uid_t unnamed = 4000000;
  while (getpwuid(unnamed) != nullptr) ++unnamed;
  ASSERT_TRUE(named) << "no user but root on this system";
  ASSERT_TRUE(fs::create_directory(Path("shared")));
  ASSERT_EQ(chmod(Path("shared").c_str(), 0777), 0);
  WriteFile("target", "target's bytes");
  const std::string link = Path("shared/link");
  fs::create_symlink(Path("target"), link);
  for (const auto& [uid, text] :
       {*named, std::pair<uid_t, std::string>(unnamed, "user " + std::to_string(unnamed))}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(lchown(link.c_str(), uid, uid), 0);
    EXPECT_EQ(ReadText(link), "refused: the link " + link + " in the shared folder " +
                                  Path("shared") + " belongs to another user (" + text +
                                  "): not followed");
  }
}

// An open descriptor's name (/dev/stdin, /dev/fd/N, /proc/self/fd/N: a
// link in /proc) is read as the kernel resolves it, also for a file with
// no name left, but is no place to write.
TEST_F(PathWalkTest, ADescriptorsNameIsReadButNotWritten) {
  WriteFile("input", "input's bytes");
  const std::string got = RunInChild([this] {
    const int fd = open(Path("input").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || dup2(fd, 0) != 0 || dup2(fd, 9) != 9 || unlink(Path("input").c_str()) != 0) {
      return std::string("setup");
    }
    std::string text;
    for (const char* path : {"/dev/stdin", "/dev/fd/9", "/proc/self/fd/9"}) {
      text += ReadText(path) + "|" + WriteText(path) + "\n";
    }
    return text;
  });
  std::string want;
  for (const char* path : {"/dev/stdin", "/dev/fd/9", "/proc/self/fd/9"}) {
    want += std::string("input's bytes|") + path +
            ": an open descriptor's name, not a file of its own: name the file itself\n";
  }
  EXPECT_EQ(got, want);
}

}  // namespace
