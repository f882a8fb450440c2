// WalkFolderPath and RemoveMadeFolder: the walk of a folder path that the
// chain enters, stops in and makes, by the rule of path_walk.h.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/path_walk.h"
#include "tests/common/child_process.h"
#include "tests/common/save_runs.h"
#include "tests/common/temp_folder.h"
#include "tests/common/user_text.h"

namespace {

namespace fs = std::filesystem;

using FolderWalkTest = TempFolderTest;
using cKind = cWalkFailure::cKind;

constexpr uid_t kAlice = 1001, kBob = 1002;
constexpr gid_t kTeam = 2000;

// Whether the walk's place is the folder at `path`.
bool IsPlace(const cFolderWalk& walk, const std::string& path) {
  struct stat place, there;
  return fstat(walk.place.folder.get(), &place) == 0 && stat(path.c_str(), &there) == 0 &&
         place.st_dev == there.st_dev && place.st_ino == there.st_ino;
}

std::string KindText(cKind kind) {
  switch (kind) {
    case cKind::kSystem:
      return "system";
    case cKind::kEmptyPath:
      return "empty path";
    case cKind::kMissing:
      return "missing";
    case cKind::kRefusedLink:
      return "refused link";
    case cKind::kDescriptorName:
      return "descriptor name";
    case cKind::kOthersFolder:
      return "another's folder";
    case cKind::kLinkToNothing:
      return "link to nothing";
    case cKind::kNotAFolder:
      return "not a folder";
    case cKind::kCannotEnter:
      return "cannot enter";
    case cKind::kCannotMake:
      return "cannot make";
    case cKind::kLinkLoop:
      return "link loop";
  }
  return "?";
}

// A failure as a line: its kind, part, whether that ends the path, and the
// system's reason.
std::string Describe(const cWalkFailure& failure) {
  return KindText(failure.kind) + ": " + failure.part + (failure.at_end ? " (end)" : "") + ": " +
         std::strerror(failure.err);
}

// What a walk of `path` gives: "entered PLACE rest REST", or its failure.
std::string Walk(const std::string& path, cMissingPart missing, bool own_in_sticky = false) {
  cWalkFailure failure;
  const std::optional<cFolderWalk> walk =
      WalkFolderPath(path, missing, nullptr, own_in_sticky, &failure);
  if (!walk) return Describe(failure);
  return "entered " + walk->place.folder_path + " rest " + walk->rest;
}

// A walk that stops at the first missing part, then makes the rest from
// there: the first walk makes nothing; the second makes each missing folder
// with 0777 less the umask, lists it, outermost first, and enters it. Made
// folders are removed again, innermost first; a folder that was there stays.
TEST_F(FolderWalkTest, StopsAtAMissingPartAndMakesTheRestFromThere) {
  ASSERT_TRUE(fs::create_directory(Path("out")));
  const std::string path = Path("out/run/pages/");
  cWalkFailure failure;
  const std::optional<cFolderWalk> stopped =
      WalkFolderPath(path, cMissingPart::kStop, nullptr, false, &failure);
  ASSERT_TRUE(stopped) << Describe(failure);
  EXPECT_EQ(stopped->rest, "run/pages");
  EXPECT_EQ(stopped->place.folder_path, Path("out"));
  EXPECT_EQ(stopped->place.name, ".");
  EXPECT_TRUE(stopped->held);
  EXPECT_TRUE(stopped->made.empty());
  EXPECT_TRUE(IsPlace(*stopped, Path("out")));
  EXPECT_FALSE(fs::exists(Path("out/run")));
  const mode_t saved_umask = umask(027);
  const std::optional<cFolderWalk> made =
      WalkFolderPath(path, cMissingPart::kMake, &*stopped, false, &failure);
  umask(saved_umask);
  ASSERT_TRUE(made) << Describe(failure);
  EXPECT_EQ(made->rest, "");
  EXPECT_EQ(made->place.folder_path, path);
  EXPECT_TRUE(made->held);
  EXPECT_TRUE(IsPlace(*made, Path("out/run/pages")));
  ASSERT_EQ(made->made.size(), 2u);
  EXPECT_EQ(made->made[0].path, Path("out/run"));
  EXPECT_EQ(made->made[1].path, Path("out/run/pages"));
  EXPECT_EQ(ModeOf(Path("out/run/pages")), 0750u);
  for (auto at = made->made.rbegin(); at != made->made.rend(); ++at) {
    EXPECT_TRUE(RemoveMadeFolder(*at)) << at->path << ": " << std::strerror(errno);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"out"});
  EXPECT_TRUE(fs::is_empty(Path("out")));
}

// A relative path is walked from the working folder and named as given;
// a path that ends in "/" or holds ".." walks as the system would.
TEST_F(FolderWalkTest, ARelativePathIsNamedAsGiven) {
  ASSERT_TRUE(fs::create_directory(Path("here")));
  const std::string got = RunInChild([this] {
    if (chdir(dir_.c_str()) != 0) return std::string("no chdir");
    cWalkFailure failure;
    std::optional<cFolderWalk> walk =
        WalkFolderPath("here/../new/sub/", cMissingPart::kMake, nullptr, false, &failure);
    if (!walk) return Describe(failure);
    std::string text = walk->place.folder_path;
    for (const cMadeFolder& made : walk->made) text += "|" + made.path;
    return text + (IsPlace(*walk, Path("new/sub")) ? "|there" : "|elsewhere");
  });
  EXPECT_EQ(got, "here/../new/sub/|here/../new|here/../new/sub|there");
}

// Each way a folder path fails is told apart, with the part concerned and
// the system's reason: what the chain names in its messages. Nothing is made
// at a link's target, and nothing made is left behind but what the failure
// lists.
TEST_F(FolderWalkTest, TellsWhyAFolderPathCannotBeWalked) {
  WriteFile("file", "bytes");
  ASSERT_TRUE(fs::create_directory(Path("read-only")));
  ASSERT_TRUE(fs::create_directory(Path("locked")));
  fs::create_symlink("gone/away", Path("dangling"));
  fs::create_symlink("loop", Path("loop"));
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    for (const char* name : {"read-only", "locked"}) {
      ASSERT_EQ(chown(Path(name).c_str(), 65534, 65534), 0);
    }
  }
  const std::string too_long(NAME_MAX + 1, 'n');
  struct Case {
    std::string path;
    cMissingPart missing;
    std::string want;
  } cases[] = {
      {Path("file"), cMissingPart::kMake,
       "not a folder: " + Path("file") + " (end): Not a directory"},
      {Path("file/sub"), cMissingPart::kMake,
       "not a folder: " + Path("file") + ": Not a directory"},
      {Path("dangling"), cMissingPart::kMake,
       "link to nothing: " + Path("dangling") + " (end): No such file or directory"},
      {Path("dangling/sub"), cMissingPart::kStop,
       "link to nothing: " + Path("dangling") + ": No such file or directory"},
      {Path("loop/sub"), cMissingPart::kStop,
       "link loop: " + Path("loop") + ": Too many levels of symbolic links"},
      {"/proc/self/cwd", cMissingPart::kStop, "descriptor name: /proc/self: Permission denied"},
      {Path(too_long), cMissingPart::kStop,
       "cannot make: " + Path(too_long) + " (end): File name too long"},
      {Path("read-only/new/sub"), cMissingPart::kMake,
       "cannot make: " + Path("read-only/new") + ": Permission denied"},
      {Path("locked/sub"), cMissingPart::kStop,
       "cannot enter: " + Path("locked") + ": Permission denied"},
      {"", cMissingPart::kMake, "empty path:  (end): No such file or directory"},
  };
  const std::string got = RunAsOrdinaryUser([&] {
    if (chmod(Path("read-only").c_str(), 0555) != 0 || chmod(Path("locked").c_str(), 0) != 0) {
      return std::string("setup");
    }
    std::string text;
    for (const Case& c : cases) text += Walk(c.path, c.missing) + "\n";
    return text;
  });
  std::string want;
  for (const Case& c : cases) want += c.want + "\n";
  EXPECT_EQ(got, want);
  chmod(Path("locked").c_str(), 0755);
  EXPECT_EQ(Files(), (std::vector<std::string>{"dangling", "file", "locked", "loop", "read-only"}));
  EXPECT_TRUE(fs::is_empty(Path("read-only")));
}

// A failure after folders were made lists them, so that the caller can
// remove them again.
TEST_F(FolderWalkTest, AFailureListsTheFoldersMadeBeforeIt) {
  WriteFile("file", "bytes");
  cWalkFailure failure;
  EXPECT_FALSE(WalkFolderPath(Path("new/deeper/../../file/sub"), cMissingPart::kMake, nullptr,
                              false, &failure));
  EXPECT_EQ(Describe(failure),
            "not a folder: " + Path("new/deeper/../../file") + ": Not a directory");
  ASSERT_EQ(failure.made.size(), 2u);
  EXPECT_EQ(failure.made[0].path, Path("new"));
  EXPECT_EQ(failure.made[1].path, Path("new/deeper"));
  EXPECT_TRUE(RemoveMadeFolder(failure.made[1]));
  EXPECT_TRUE(RemoveMadeFolder(failure.made[0]));
  EXPECT_EQ(Files(), std::vector<std::string>{"file"});
}

// RemoveMadeFolder removes the folder it made and nothing else: not one put
// at its name since (the made one moved aside), and not one that is not
// empty.
TEST_F(FolderWalkTest, RemoveMadeFolderRemovesOnlyThatFolderWhenEmpty) {
  cWalkFailure failure;
  std::optional<cFolderWalk> walk =
      WalkFolderPath(Path("a"), cMissingPart::kMake, nullptr, false, &failure);
  ASSERT_TRUE(walk && walk->made.size() == 1) << Describe(failure);
  const cMadeFolder& made = walk->made[0];
  WriteFile("a/inside", "bytes");
  EXPECT_FALSE(RemoveMadeFolder(made));
  EXPECT_EQ(errno, ENOTEMPTY);
  fs::remove(Path("a/inside"));
  fs::rename(Path("a"), Path("moved"));
  ASSERT_TRUE(fs::create_directory(Path("a")));
  EXPECT_FALSE(RemoveMadeFolder(made));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Files(), (std::vector<std::string>{"a", "moved"}));
  fs::remove(Path("a"));
  fs::rename(Path("moved"), Path("a"));
  EXPECT_TRUE(RemoveMadeFolder(made));
  EXPECT_TRUE(Files().empty());
}

// What another user put at a missing part between the walk that found it
// missing and the walk that makes it is judged by the rule, as if it had
// been there: in the team's folder (root:team 2770) Alice's link is
// refused, her file is no folder, and her folder is taken as it is but not
// listed as made, nor held (so her links there are not followed). In a
// sticky folder that others may write, with own_in_sticky, her folder is
// refused.
TEST_F(FolderWalkTest, WhatAnotherUserPutAtAMissingPartIsJudgedByTheRule) {
  if (geteuid() != 0) GTEST_SKIP() << "acts as other users, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_TRUE(fs::create_directory(Path("root-only")));
  ASSERT_EQ(chmod(Path("root-only").c_str(), 0700), 0);
  struct Case {
    const char* name;
    mode_t mode;  // of the shared folder, root's with the team's group
    std::function<int(const std::string& at)> put;  // as Alice
    bool own_in_sticky;
    std::string want;
  } cases[] = {
      {"her link", 02770,
       [this](const std::string& at) { return symlink(Path("root-only").c_str(), at.c_str()); },
       false, "refused link"},
      {"her file", 02770,
       [](const std::string& at) { return mknod(at.c_str(), S_IFREG | 0644, 0); }, false,
       "not a folder"},
      {"her folder", 02770, [](const std::string& at) { return mkdir(at.c_str(), 0755); }, false,
       "taken"},
      {"her folder, sticky", 01777, [](const std::string& at) { return mkdir(at.c_str(), 0755); },
       true, "another's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shared = Path(c.name);
    ASSERT_TRUE(fs::create_directory(shared));
    ASSERT_EQ(chown(shared.c_str(), 0, kTeam), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
    const std::string path = shared + "/out/run";
    cWalkFailure failure;
    const std::optional<cFolderWalk> stopped =
        WalkFolderPath(path, cMissingPart::kStop, nullptr, c.own_in_sticky, &failure);
    ASSERT_TRUE(stopped && stopped->rest == "out/run") << Describe(failure);
    ASSERT_EQ(RunInChild([&] {
                return BecomeUser(kAlice, kAlice, {kTeam}) && c.put(shared + "/out") == 0
                           ? "put"
                           : "not put";
              }),
              "put");
    const std::optional<cFolderWalk> made =
        WalkFolderPath(path, cMissingPart::kMake, &*stopped, c.own_in_sticky, &failure);
    if (!made) {
      EXPECT_EQ(KindText(failure.kind), c.want);
      EXPECT_EQ(failure.part, shared + "/out");
      EXPECT_EQ(failure.owner, failure.refused() ? kAlice : 0);
      EXPECT_TRUE(failure.made.empty());
      EXPECT_TRUE(fs::is_empty(Path("root-only")));
      continue;
    }
    EXPECT_EQ("taken", c.want);
    EXPECT_FALSE(made->held);
    EXPECT_EQ(made->unheld.path, shared + "/out");
    EXPECT_EQ(made->unheld.owner, kAlice);
    EXPECT_EQ(made->unheld.parent, shared);
    ASSERT_EQ(made->made.size(), 1u) << "only the folder made in hers";
    EXPECT_EQ(made->made[0].path, path);
  }
}

// With own_in_sticky, a folder entered in a sticky folder that its group or
// others may write must be the runner's or that folder's owner's, whoever
// runs, root too; the refusal names the folder and its owner.
TEST_F(FolderWalkTest, InASharedStickyFolderOnlyOwnFoldersAreEntered) {
  if (geteuid() != 0) GTEST_SKIP() << "gives folders to other users, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  struct Case {
    const char* name;
    mode_t mode;
    uid_t folder_owner, owner, runner;
    bool entered;
  } cases[] = {
      {"another user's folder, root runs", 01777, 0, kAlice, 0, false},
      {"the group may write", 01770, 0, kAlice, kBob, false},
      {"the runner's own folder", 01777, 0, kBob, kBob, true},
      {"the sticky folder owner's", 01777, kAlice, kAlice, kBob, true},
      {"no one else may write it", 01755, 0, kAlice, 0, true},
      {"not sticky", 0777, 0, kAlice, kBob, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sticky = Path(c.name);
    const std::string folder = sticky + "/out";
    ASSERT_TRUE(fs::create_directories(folder));
    ASSERT_EQ(chown(folder.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chown(sticky.c_str(), c.folder_owner, kTeam), 0);
    ASSERT_EQ(chmod(sticky.c_str(), c.mode), 0);
    const std::string got = RunInChild([&] {
      if (!BecomeUser(c.runner, c.runner, {kTeam})) return std::string("cannot switch");
      cWalkFailure failure;
      const bool entered =
          WalkFolderPath(folder, cMissingPart::kStop, nullptr, true, &failure).has_value();
      const bool without =
          WalkFolderPath(folder, cMissingPart::kStop, nullptr, false, &failure).has_value();
      return entered ? std::string("entered") : failure.Text(folder) + (without ? "" : " always");
    });
    EXPECT_EQ(got, c.entered ? "entered"
                             : folder + ": the folder " + folder + " in the shared sticky folder " +
                                   sticky + " belongs to another user (" + UserText(c.owner) +
                                   "): only a folder of this user's or of that folder's owner is "
                                   "used there");
  }
}

// A walk that goes on from a stopped one keeps its held state: below a
// member's own folder in the team's folder, a link of hers put at the
// missing part later is refused, naming her folder.
TEST_F(FolderWalkTest, AWalkFromAStoppedOneKeepsItsHeldState) {
  if (geteuid() != 0) GTEST_SKIP() << "acts as other users, which needs root";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string team = Path("team"), hers = team + "/hers";
  ASSERT_TRUE(fs::create_directories(hers));
  ASSERT_EQ(chown(team.c_str(), 0, kTeam), 0);
  ASSERT_EQ(chmod(team.c_str(), 02770), 0);
  ASSERT_EQ(chown(hers.c_str(), kAlice, kAlice), 0);
  ASSERT_EQ(chmod(hers.c_str(), 0777), 0);
  cWalkFailure failure;
  const std::optional<cFolderWalk> stopped =
      WalkFolderPath(hers + "/out", cMissingPart::kStop, nullptr, false, &failure);
  ASSERT_TRUE(stopped) << Describe(failure);
  EXPECT_FALSE(stopped->held);
  EXPECT_EQ(stopped->unheld.path, hers);
  ASSERT_EQ(RunInChild([&] {
              return BecomeUser(kAlice, kAlice, {kTeam}) &&
                             symlink(dir_.c_str(), (hers + "/out").c_str()) == 0
                         ? "put"
                         : "not put";
            }),
            "put");
  EXPECT_FALSE(WalkFolderPath(hers + "/out", cMissingPart::kMake, &*stopped, false, &failure));
  EXPECT_EQ(failure.Text(hers + "/out"), hers + "/out: the link " + hers + "/out in the folder " +
                                             hers + ", which another user (" + UserText(kAlice) +
                                             ") could have put in the shared folder " + team +
                                             ", belongs to another user (" + UserText(kAlice) +
                                             "): not followed");
}

}  // namespace
