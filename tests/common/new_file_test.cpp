#include "common/platform/new_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/platform/fd_writer.h"
#include "tests/common/temp_folder.h"

namespace {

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

}  // namespace
