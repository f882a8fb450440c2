#include "common/platform/save_checks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/path_walk.h"
#include "common/platform/replaced_file.h"
#include "common/platform/unique_fd.h"
#include "tests/common/child_process.h"
#include "tests/common/save_runs.h"
#include "tests/common/temp_folder.h"
#include "tests/common/user_text.h"

namespace {

namespace fs = std::filesystem;

using SaveChecksTest = TempFolderTest;

// The check that the file may be written asks the file that was found, not
// its name, which may hold another file by then: right after the check found
// the user's read-only p.qmp (0444), the name is swapped with their writable
// q.qmp (0666, RENAME_EXCHANGE). The check refuses as for the read-only file;
// asked by the name, it would find the writable one. Both files keep their
// bytes and modes.
TEST_F(SaveChecksTest, TheWriteCheckAsksTheCheckedFile) {
  const std::string folder = Path("own");
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string read_only = folder + "/p.qmp", writable = folder + "/q.qmp";
  std::ofstream(read_only) << "read-only";
  std::ofstream(writable) << "writable";
  ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
  ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    for (const std::string& path : {folder, read_only, writable}) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
  }
  const std::string error = RunAsOrdinaryUser([&] {
    cWalkFailure failure;
    const std::optional<cHeldPlace> place = FindWritePlace(read_only, &failure);
    if (!place) return failure.Text(read_only);
    cReplaced replaced;
    std::string error;
    bool swapped = false;
    const bool passed = CheckPlace(read_only, *place, &replaced, &error, [&] {
      swapped =
          renameat2(AT_FDCWD, read_only.c_str(), AT_FDCWD, writable.c_str(), RENAME_EXCHANGE) == 0;
    });
    if (!swapped) return std::string("not swapped");
    return passed ? std::string("passed") : error;
  });
  EXPECT_EQ(error, read_only + ": Permission denied");
  EXPECT_EQ(ReadFile("own/q.qmp"), "read-only");
  EXPECT_EQ(ModeOf(writable), 0444u);
  EXPECT_EQ(ReadFile("own/p.qmp"), "writable");
  EXPECT_EQ(ModeOf(read_only), 0666u);
}

// An append-only or immutable file (chattr +a, +i) is not replaced, and the
// check before the work finds it, so no work is done for a save that the
// kernel would refuse at the rename.
TEST_F(SaveChecksTest, AnAppendOnlyOrImmutableFileIsFoundBeforeTheWork) {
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

// A folder that refuses the new file is named as the reason, though the
// file itself may be written, and the check before the work finds it: a
// read-only folder, and a sticky folder whose file belongs to another user
// (but for the folder's owner, who may replace any file in a sticky folder
// that no one else may write).
TEST_F(SaveChecksTest, AFolderThatRefusesTheNewFileIsNamed) {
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
TEST_F(SaveChecksTest, AnotherUsersFileInASharedStickyFolderIsNotReplaced) {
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
      return check_error + "|" + save_error + "|" + WritePage(folder, "page.html", "new");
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

}  // namespace
