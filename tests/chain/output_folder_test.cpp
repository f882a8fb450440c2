/*
 * Tests cOutputFolder, which checks an output folder's name with Find, and then makes it if it is
 * missing (Make) and takes back what it made (Unmake). Find returns an empty optional and fills
 * its fault when the name cannot be used, and every fault names the folder as given; a relative
 * name also tells "START", the folder it was taken from. An existing folder is held open, so a
 * later rename of its path does not change which folder is used. TearDown gives write and enter
 * rights back, because some tests shut folders.
 */
#include "chain/output_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class OutputFolderTest : public TempFolderTest {
 protected:
  // Every real folder under the test folder gets 0700 back, so the base TearDown can remove what
  // the permission test shut; links are skipped so chmod does not act on their targets.
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      if (e.is_directory() && !e.is_symlink()) chmod(e.path().c_str(), 0700);
    }
    TempFolderTest::TearDown();
  }
  // The fault that Find tells for `given`, or "found".
  std::string Found(const std::string& given) const {
    std::string fault;
    // Gives "found" when Find returns a folder, otherwise the fault Find wrote.
    return cOutputFolder::Find(given, "START", &fault) ? "found" : fault;
  }
};

TEST_F(OutputFolderTest, MissingFoldersAreMadeOnlyWhenAskedAndRemovedWhileEmpty) {
  std::string fault;
  std::optional<cOutputFolder> out = cOutputFolder::Find(Path("a/b"), "START", &fault);
  ASSERT_TRUE(out) << fault;
  EXPECT_TRUE(out->missing());
  // Find alone makes nothing; only Make creates "a" and "a/b".
  EXPECT_FALSE(fs::exists(Path("a"))) << "nothing is made before every check passed";
  ASSERT_TRUE(out->Make(&fault)) << fault;
  EXPECT_TRUE(fs::is_directory(Path("a/b")));
  WriteFile("a/b/file", "x");
  // A folder that is not empty is left, and Unmake says so.
  EXPECT_EQ(out->Unmake(), "this run made " + Path("a/b") + ", which is left (it is not empty)");
  fs::remove(Path("a/b/file"));
  // Once it is empty, both a/b and the parent "a" made for it are removed.
  EXPECT_EQ(out->Unmake(), Path("a/b") + " was not made (the folders made for it were removed)");
  EXPECT_FALSE(fs::exists(Path("a")));
}

TEST_F(OutputFolderTest, AnExistingFolderIsEnteredOnceAndLeftAsItWas) {
  fs::create_directories(Path("out"));
  std::string fault;
  std::optional<cOutputFolder> out = cOutputFolder::Find(Path("out"), "START", &fault);
  ASSERT_TRUE(out) << fault;
  EXPECT_FALSE(out->missing());
  // The folder is renamed after Find, and a file is written through its new name.
  fs::rename(Path("out"), Path("moved"));
  WriteFile("moved/entered", "");
  struct stat st;
  // Found through the descriptor Find opened, which shows it still refers to the moved folder.
  EXPECT_EQ(fstatat(out->fd(), "entered", &st, 0), 0) << "the folder entered, not its path";
  // A folder that existed before is never removed by Unmake.
  EXPECT_EQ(out->Unmake(), Path("out") + " was left as it was");
}

TEST_F(OutputFolderTest, FaultsNameTheFolderAsGiven) {
  WriteFile("afile", "");
  // "dangling" points at nothing, and "through" points into a missing folder, so a longer name
  // passes through a broken link.
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  fs::create_symlink(Path("nowhere/x"), Path("through"));
  const struct {
    std::string given;
    std::string fault;
  } cases[] = {
      {"", "the output folder \"\" is an empty name"},
      {Path("afile"), "the output folder " + Path("afile") + " exists and is not a folder"},
      {Path("afile/out"), "the output folder " + Path("afile/out") +
                              " cannot be made: " + Path("afile") + " is not a folder"},
      {Path("dangling"), "the output folder " + Path("dangling") + " is a link to nothing"},
      {Path("through/out"), "the output folder " + Path("through/out") + " goes through " +
                                Path("through") + ", a link to nothing"},
      {Path(std::string(300, 'x') + "/out"), "the output folder " +
                                                 Path(std::string(300, 'x') + "/out") +
                                                 " cannot be made: File name too long"},
      {"no/such/../../../..", "found"},
  };
  // The 300-character part is refused with the system's text for a name too long, and a name whose
  // missing parts are undone by ".." is found, not refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(Found(c.given), c.fault);
  }
}

TEST_F(OutputFolderTest, ARelativeNameIsToldWithTheFolderItIsTakenFrom) {
  const std::string here = fs::current_path();
  // The working folder is changed so "afile" is taken relative to the test folder; the fault is
  // read before the old working folder is restored.
  fs::current_path(dir_);
  WriteFile("afile", "");
  const std::string fault = Found("afile");
  fs::current_path(here);
  EXPECT_EQ(fault, "the output folder afile exists and is not a folder (looked in START)");
}

TEST_F(OutputFolderTest, FoldersThisUserMayNotWriteAreTold) {
  // Root may write any folder, so the refusals would not be told.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  fs::create_directories(Path("shut/out"));
  fs::create_directories(Path("closed/inner"));
  // 0555 lets shut be entered and read but not written; 0600 on closed lets nothing inside be
  // reached.
  chmod(Path("shut").c_str(), 0555);
  chmod(Path("shut/out").c_str(), 0555);
  chmod(Path("closed").c_str(), 0600);
  EXPECT_EQ(Found(Path("shut/out")),
            "the output folder " + Path("shut/out") + " cannot be written by this user");
  EXPECT_EQ(Found(Path("shut/new/out")), "the output folder " + Path("shut/new/out") +
                                             " cannot be made: " + Path("shut") +
                                             " cannot be written by this user");
  EXPECT_EQ(Found(Path("closed/inner")), "the output folder " + Path("closed/inner") +
                                             " cannot be reached: " + Path("closed") +
                                             " cannot be entered by this user");
}

}  // namespace
