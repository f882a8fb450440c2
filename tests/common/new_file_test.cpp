#include "common/platform/new_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/fd_writer.h"
#include "tests/common/acl.h"
#include "tests/common/save_runs.h"
#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using NewFileTest = TempFolderTest;
using cNaming = cNewFile::cNaming;

// Both ways of making a new file, an unnamed one and one with a ".qm-" name
// of its own (a file system without unnamed files), give it the mode less
// the umask, replace the target only when it lands, and leave nothing else
// in the folder, landed or not. Only the named one is seen while it is
// written.
TEST_F(NewFileTest, ANewFileLandsWholeOrLeavesNothing) {
  const cFd folder(open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.ok());
  for (const cNaming naming : {cNaming::kUnnamedFirst, cNaming::kNamedOnly}) {
    const bool named = naming == cNaming::kNamedOnly;
    SCOPED_TRACE(named ? "named" : "unnamed");
    WriteFile("target", "old");
    const mode_t saved_umask = umask(027);
    {
      cNewFile file(folder.get(), 0666, naming);
      umask(saved_umask);
      ASSERT_TRUE(file.ok());
      struct stat st;
      ASSERT_EQ(fstat(file.fd(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(Files().size(), named ? 2u : 1u);
      ASSERT_EQ(WriteAllBytes(file.fd(), "dropped"), 0);
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"target"});
    EXPECT_EQ(ReadFile("target"), "old");
    cNewFile file(folder.get(), 0666, naming);
    ASSERT_EQ(WriteAllBytes(file.fd(), "new"), 0);
    ASSERT_TRUE(file.Land("target"));
    EXPECT_EQ(Files(), std::vector<std::string>{"target"});
    EXPECT_EQ(ReadFile("target"), "new");
  }
}

// A landing that fails (the name is a folder) leaves the name as it was
// and no new file.
TEST_F(NewFileTest, AFailedLandingLeavesNoFile) {
  const cFd folder(open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.ok());
  ASSERT_EQ(mkdir(Path("target").c_str(), 0755), 0);
  WriteFile("target/inside", "kept");
  for (const cNaming naming : {cNaming::kUnnamedFirst, cNaming::kNamedOnly}) {
    SCOPED_TRACE(naming == cNaming::kNamedOnly ? "named" : "unnamed");
    cNewFile file(folder.get(), 0666, naming);
    ASSERT_EQ(WriteAllBytes(file.fd(), "new"), 0);
    EXPECT_FALSE(file.Land("target"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(file.failure().step, cNewFile::cFailure::cStep::kRename);
    EXPECT_EQ(file.failure().err, EISDIR);
    EXPECT_EQ(Files(), std::vector<std::string>{"target"});
    EXPECT_EQ(ReadFile("target/inside"), "kept");
  }
}

// A new project or page gets what any new file in its folder gets: 0666
// less the umask, or, in a folder with a default ACL, what that ACL gives,
// as a file made by `touch` there gets it: the named user keeps write
// through the mask, and others get what the ACL says, not what the umask
// would leave them.
TEST_F(NewFileTest, NewFilesGetWhatTheFolderGives) {
  fs::create_directory(Path("team"));
  // setfacl -d -m u::rw-,g::rw-,o::---,u:1001:rw- team
  const bool acls =
      SetAcl(Path("team"), kDefault,
             AclBytes({{kUserObj, 6}, {kUser, 6, 1001}, {kGroupObj, 6}, {kMask, 6}, {kOther, 0}}));
  const mode_t saved_umask = umask(022);
  std::string error;
  EXPECT_TRUE(SaveTo(Path("new.qmp"), kWriteNew, &error)) << error;
  EXPECT_EQ(WritePage(dir_, "page.html", "page"), "");
  EXPECT_TRUE(SaveTo(Path("team/new.qmp"), kWriteNew, &error)) << error;
  EXPECT_EQ(WritePage(Path("team"), "page.html", "page"), "");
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

}  // namespace
