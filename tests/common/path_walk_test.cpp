#include "common/platform/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/platform/file_io.h"
#include "common/platform/save_target.h"
#include "tests/common/acl.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"
#include "tests/common/user_text.h"

namespace {

namespace fs = std::filesystem;

using PathWalkTest = TempFolderTest;

constexpr uid_t kAlice = 1001, kBob = 1002, kCarol = 1003;
constexpr gid_t kTeam = 2000, kOtherGroup = 2001;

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

// What the check before a save to `path` gives: "found", or the message.
std::string SaveText(const std::string& path) {
  std::string error;
  return cSaveTarget::Open(path, &error) ? "found" : error;
}

// What the walk of the folder path `path`, as the chain walks its output
// folder, gives: "found", or the message.
std::string FolderText(const std::string& path) {
  cWalkFailure failure;
  const bool found =
      WalkFolderPath(path, cMissingPart::kStop, nullptr, false, &failure).has_value();
  return found ? "found" : failure.Text(path);
}

// A folder of a case, made inside the case's own folder in the order given.
struct cFolder {
  std::string path;  // inside the case's folder
  uid_t owner;
  gid_t group;
  mode_t mode;
  uint32_t acl_writer = 0;  // a user (kUser) or group (kGroup) that its ACL lets write
  uint16_t acl_tag = 0;
};

// How the runner names the folder that holds the links.
enum class cNaming {
  kPath,          // by its path
  kProcCwd,       // /proc/self/cwd/..., from the case's folder
  kProcFd,        // /proc/self/fd/N/..., N an open descriptor of the case's folder
  kAbsoluteLink,  // through the runner's own link `via`, whose target is its absolute path
};

enum class cWant {
  kFollowed,
  kSharedFolder,  // refused: another user's link in a held folder that others may write
  kUnheld,        // refused: below a folder that another user could have put in place
};

// Alice's link, in a folder of her team, leads to a file or folder of her
// choice; the table tells who may follow it. In each case the folder
// `links_in` holds the file link pins.qmx (to a file of root's that anyone
// may write) and the folder link work (to the folder of that file).
struct cLinkCase {
  const char* name;
  std::vector<cFolder> folders;
  std::string links_in;
  uid_t link_owner;
  uid_t runner;
  cWant want;
  std::string unheld = "";  // kUnheld: the folder that another user could have put in place
  uid_t unheld_owner = kAlice;
  bool swapped = false;  // Alice moved links_in aside and made her own (0755) with her links
  cNaming naming = cNaming::kPath;
  std::string via_in = "";  // kAbsoluteLink: the folder of the runner's link
};

std::vector<cLinkCase> LinkCases() {
  const cFolder team{"team", 0, kTeam, 02770};
  const cFolder hers{"team/hers", kAlice, kAlice, 0755};
  const cFolder home{"home", 0, 0, 0755};
  return {
      {"another member's link in a team's folder",
       {team},
       "team",
       kAlice,
       kBob,
       cWant::kSharedFolder},
      {"the runner's own link there", {team}, "team", kBob, kBob, cWant::kFollowed},
      {"root's link there", {team}, "team", 0, kBob, cWant::kFollowed},
      {"the folder owner's link in her team's folder",
       {{"team", kCarol, kTeam, 02770}},
       "team",
       kCarol,
       kBob,
       cWant::kFollowed},
      {"root runs", {team}, "team", kAlice, 0, cWant::kSharedFolder},
      {"others may write", {{"open", 0, kTeam, 0777}}, "open", kAlice, kBob, cWant::kSharedFolder},
      {"sticky", {{"tmp", 0, kTeam, 01777}}, "tmp", kAlice, kBob, cWant::kSharedFolder},
      {"sticky, the group writes",
       {{"tmp", 0, kTeam, 01770}},
       "tmp",
       kAlice,
       kBob,
       cWant::kSharedFolder},
      {"the ACL lets a named user write",
       {{"acl", 0, kTeam, 0750, kAlice, kUser}},
       "acl",
       kAlice,
       kBob,
       cWant::kSharedFolder},
      {"the ACL lets a named group write",
       {{"acl", 0, kTeam, 0750, kOtherGroup, kGroup}},
       "acl",
       kAlice,
       kBob,
       cWant::kSharedFolder},
      {"the group reads only", {{"read", 0, kTeam, 0750}}, "read", kAlice, kBob, cWant::kFollowed},
      {"a member's own folder in the team's folder",
       {team, hers},
       "team/hers",
       kAlice,
       kBob,
       cWant::kUnheld,
       "team/hers"},
      {"her own folder, root runs",
       {team, hers},
       "team/hers",
       kAlice,
       0,
       cWant::kUnheld,
       "team/hers"},
      {"her own folder, she runs", {team, hers}, "team/hers", kAlice, kAlice, cWant::kFollowed},
      {"a folder below her own",
       {team, hers, {"team/hers/deep", kAlice, kAlice, 0755}},
       "team/hers/deep",
       kAlice,
       kBob,
       cWant::kUnheld,
       "team/hers"},
      {"a folder she swapped in",
       {team, {"team/board", 0, kTeam, 02770}},
       "team/board",
       kAlice,
       kBob,
       cWant::kUnheld,
       "team/board",
       kAlice,
       true},
      {"her own folder in a sticky folder",
       {{"tmp", 0, 0, 01777}, {"tmp/hers", kAlice, kAlice, 0755}},
       "tmp/hers",
       kAlice,
       kBob,
       cWant::kFollowed},
      {"her own folder in one that only its owner may write",
       {{"carols", kCarol, kCarol, 0755}, {"carols/hers", kAlice, kAlice, 0755}},
       "carols/hers",
       kAlice,
       kBob,
       cWant::kFollowed},
      {"her home (0755)",
       {home, {"home/alice", kAlice, kAlice, 0755}},
       "home/alice",
       kAlice,
       kBob,
       cWant::kFollowed},
      {"an absolute link starts again at a held /",
       {team, hers, home, {"home/carol", kCarol, kCarol, 0755}},
       "home/carol",
       kCarol,
       kBob,
       cWant::kFollowed,
       "",
       kAlice,
       false,
       cNaming::kAbsoluteLink,
       "team/hers"},
      {"/proc/self/cwd to her own folder in the team's",
       {team, hers},
       "team/hers",
       kAlice,
       kBob,
       cWant::kUnheld,
       "team/hers",
       kAlice,
       false,
       cNaming::kProcCwd},
      {"/proc/self/fd/N to her own folder in the team's",
       {team, hers},
       "team/hers",
       kAlice,
       kBob,
       cWant::kUnheld,
       "team/hers",
       kAlice,
       false,
       cNaming::kProcFd},
      {"/proc/self/cwd to her home",
       {home, {"home/alice", kAlice, kAlice, 0755}},
       "home/alice",
       kAlice,
       kBob,
       cWant::kFollowed,
       "",
       kAlice,
       false,
       cNaming::kProcCwd},
  };
}

class LinkRuleTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "gives links and folders to other users, which needs root";
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    // Anyone may save the target.
    ASSERT_TRUE(fs::create_directory(Path("targets")));
    ASSERT_EQ(chmod(Path("targets").c_str(), 0777), 0);
    WriteFile("targets/target", "target's bytes");
    ASSERT_EQ(chmod(Path("targets/target").c_str(), 0666), 0);
  }

  // Makes the folders of `c` in `root`, and the links.
  void Lay(const cLinkCase& c, const std::string& root) {
    for (const cFolder& f : c.folders) {
      const std::string path = root + "/" + f.path;
      ASSERT_TRUE(fs::create_directory(path));
      ASSERT_EQ(chown(path.c_str(), f.owner, f.group), 0);
      ASSERT_EQ(chmod(path.c_str(), f.mode), 0);
      if (f.acl_tag != 0) {
        std::vector<cAclEntry> acl = {
            {kUserObj, 7}, {kGroupObj, 5}, {f.acl_tag, 7, f.acl_writer}, {kMask, 7}, {kOther, 0}};
        std::sort(acl.begin(), acl.end(), [](auto& a, auto& b) { return a.tag < b.tag; });
        ASSERT_TRUE(SetAcl(path, kAccess, AclBytes(acl)));
        EXPECT_EQ(ModeOf(path), 0770u) << "the ACL's mask shows in the group bits";
      }
    }
    const std::string folder = root + "/" + c.links_in;
    if (c.swapped) {
      ASSERT_EQ(RunAs(kAlice, [&] { return Swap(folder); }), "swapped");
    } else {
      for (const auto& [name, target] : Links()) {
        fs::create_symlink(target, folder + "/" + name);
        ASSERT_EQ(lchown((folder + "/" + name).c_str(), c.link_owner, c.link_owner), 0);
      }
    }
    if (c.naming == cNaming::kAbsoluteLink) {
      const std::string via = root + "/" + c.via_in + "/via";
      fs::create_symlink(folder, via);
      ASSERT_EQ(lchown(via.c_str(), c.runner, c.runner), 0);
    }
  }

  std::vector<std::pair<std::string, std::string>> Links() const {
    return {{"pins.qmx", Path("targets/target")}, {"work", Path("targets")}};
  }

  // As Alice: moves `folder` aside and makes her own in its place, with her links.
  std::string Swap(const std::string& folder) const {
    umask(022);
    if (rename(folder.c_str(), (folder + ".old").c_str()) != 0 ||
        mkdir(folder.c_str(), 0755) != 0) {
      return "cannot swap";
    }
    for (const auto& [name, target] : Links()) {
      if (symlink(target.c_str(), (folder + "/" + name).c_str()) != 0) return "no link";
    }
    return "swapped";
  }

  static mode_t ModeOf(const std::string& path) {
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
};

// The name under which the runner of a /proc case holds the case's folder.
constexpr int kCaseFd = 100;

// What the runner meets: a read of the file link and of a file through the
// folder link, the check of a save to the file link and the folder walk
// through the folder link.
std::string Meet(const cLinkCase& c, const std::string& root) {
  std::string named = root + "/" + c.links_in;
  if (c.naming == cNaming::kAbsoluteLink) named = root + "/" + c.via_in + "/via";
  if (c.naming == cNaming::kProcCwd) {
    if (chdir(root.c_str()) != 0) return "no chdir";
    named = "/proc/self/cwd/" + c.links_in;
  }
  if (c.naming == cNaming::kProcFd) {
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || dup2(fd, kCaseFd) != kCaseFd) return "no descriptor";
    named = "/proc/self/fd/" + std::to_string(kCaseFd) + "/" + c.links_in;
  }
  return ReadText(named + "/pins.qmx") + "|" + ReadText(named + "/work/target") + "|" +
         SaveText(named + "/pins.qmx") + "|" + FolderText(named + "/work");
}

// What the runner of `c` should meet, the case's folder named `root`.
std::string Want(const cLinkCase& c, const std::string& root) {
  std::string shown = root + "/" + c.links_in;  // as messages name the links' folder
  if (c.naming == cNaming::kProcCwd) shown = "/proc/self/cwd/" + c.links_in;
  if (c.naming == cNaming::kProcFd) shown = "/proc/self/fd/100/" + c.links_in;
  const std::string shown_root = shown.substr(0, shown.size() - c.links_in.size() - 1);
  const auto because = [&](const std::string& name) {
    const std::string link = shown + "/" + name;
    const std::string owner = "belongs to another user (" + UserText(c.link_owner) + ")";
    if (c.want == cWant::kSharedFolder) {
      return "the link " + link + " in the shared folder " + shown + " " + owner + ": not followed";
    }
    const std::string unheld = shown_root + "/" + c.unheld;
    return "the link " + link + " in the folder " + unheld + ", which another user (" +
           UserText(c.unheld_owner) + ") could have put in the shared folder " +
           unheld.substr(0, unheld.rfind('/')) + ", " + owner + ": not followed";
  };
  const bool proc = c.naming == cNaming::kProcCwd || c.naming == cNaming::kProcFd;
  std::string given = shown;
  if (c.naming == cNaming::kAbsoluteLink) given = root + "/" + c.via_in + "/via";
  const auto save_or_folder = [&](const std::string& path, const std::string& link) {
    if (proc) {
      return path + ": an open descriptor's name, not a file of its own: name the file itself";
    }
    return c.want == cWant::kFollowed ? std::string("found") : path + ": " + because(link);
  };
  const std::string reads = c.want == cWant::kFollowed ? "target's bytes|target's bytes|"
                                                       : "refused: " + because("pins.qmx") +
                                                             "|refused: " + because("work") + "|";
  return reads + save_or_folder(given + "/pins.qmx", "pins.qmx") + "|" +
         save_or_folder(given + "/work", "work");
}

// A link is followed when it is the runner's or root's; also when its
// folder is held and the link is that folder's owner's or no one but its
// owner may write that folder. A folder that another user could have put in
// place holds no link of theirs for anyone else, nor does any folder below
// it. Reads and writes alike, the file link and the folder link, named by
// their path, through an absolute link or through /proc.
TEST_F(LinkRuleTest, ALinkIsFollowedWhereNoOtherUserCouldHavePutIt) {
  const std::vector<cLinkCase> cases = LinkCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const cLinkCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string root = Path("case" + std::to_string(i));
    ASSERT_TRUE(fs::create_directory(root));
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    Lay(c, root);
    EXPECT_EQ(RunAs(c.runner, [&] { return Meet(c, root); }), Want(c, root));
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
// no name left or a pipe, but is no place to write.
TEST_F(PathWalkTest, ADescriptorsNameIsReadButNotWritten) {
  WriteFile("input", "input's bytes");
  const std::string got = RunInChild([this] {
    const int fd = open(Path("input").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || dup2(fd, 0) != 0 || dup2(fd, 9) != 9 || unlink(Path("input").c_str()) != 0) {
      return std::string("setup");
    }
    std::string text;
    for (const char* path : {"/dev/stdin", "/dev/fd/9", "/proc/self/fd/9"}) {
      text += ReadText(path) + "|" + SaveText(path) + "\n";
    }
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[0], 0) != 0 || write(ends[1], "piped", 5) != 5) {
      return std::string("no pipe");
    }
    close(ends[1]);
    std::string refusal;
    const int piped = OpenToRead("/dev/stdin", O_CLOEXEC, &refusal);
    char bytes[8] = {};
    return text + (piped >= 0 && read(piped, bytes, 7) == 5 ? bytes : "not read") + refusal;
  });
  std::string want;
  for (const char* path : {"/dev/stdin", "/dev/fd/9", "/proc/self/fd/9"}) {
    want += std::string("input's bytes|") + path +
            ": an open descriptor's name, not a file of its own: name the file itself\n";
  }
  EXPECT_EQ(got, want + "piped");
}

}  // namespace
