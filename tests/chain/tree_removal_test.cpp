/*
 * Tests EmptyFolder on a folder "tree" made fresh in each test's temporary folder. Empty opens the
 * tree, passes "T" as the name its failures start with, and joins the emptied-or-left result and
 * every failure into one string that the tests compare whole. The cases cover a deep tree, a
 * hidden file, a FIFO, a symlink, folders that cannot be written or listed, and a stop asked for
 * partway through. FilesText is checked for its plural.
 */
#include "chain/tree_removal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/unique_fd.h"
#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class TreeRemovalTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(Path("tree"));
  }
  void TearDown() override {
    // What a test left read-only must go too.
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      // Giving owner rwx back to every real folder lets the base teardown remove what tests left
      // under 0555 or 0300 folders; symlinks are skipped so the folder they point to is not
      // touched.
      if (e.is_directory() && !e.is_symlink()) chmod(e.path().c_str(), 0700);
    }
    TempFolderTest::TearDown();
  }
  cFd Tree() const { return cFd(open(Path("tree").c_str(), O_RDONLY | O_DIRECTORY)); }
  // Empties the tree; its failures, or "emptied".
  std::string Empty(const std::function<bool()>& stop = [] { return false; }) const {
    std::vector<std::string> failures;
    // Tree() opens a new descriptor on each call; the temporary lives to the end of this
    // statement, so it stays open for the whole EmptyFolder call.
    const bool emptied = EmptyFolder(Tree().get(), "T", stop, &failures);
    std::string text = emptied ? "emptied" : "left";
    // One failure gives, for example, "left; T/shut cannot be removed: Permission denied".
    for (const std::string& failure : failures) text += "; " + failure;
    return text;
  }
};

TEST_F(TreeRemovalTest, EmptiesATreeOfAnyDepthWithoutLeavingIt) {
  std::string deep = Path("tree");
  for (int i = 0; i < 200; ++i) {
    deep += "/d";
    fs::create_directory(deep);
    // WriteFile takes a path relative to dir_, so dir_ and its slash are cut from the front.
    WriteFile(deep.substr(dir_.string().size() + 1) + "/f", "x");
  }
  WriteFile("tree/.hidden", "x");
  mkfifo(Path("tree/fifo").c_str(), 0600);
  fs::create_directory(Path("outside"));
  WriteFile("outside/kept", "mine");
  fs::create_directory_symlink(Path("outside"), Path("tree/link"));
  // 200 files, plus .hidden, the FIFO and the link, make 203.
  EXPECT_EQ(CountFiles(Tree().get()), 203u) << "200 files, .hidden, the FIFO and the link";
  EXPECT_EQ(Empty(), "emptied");
  EXPECT_TRUE(fs::is_empty(Path("tree")));
  EXPECT_EQ(ReadFile("outside/kept"), "mine") << "a link is removed, not followed";
}

TEST_F(TreeRemovalTest, TellsWhatCannotBeRemovedAndRemovesTheRest) {
  if (geteuid() == 0) GTEST_SKIP() << "root may remove what a read-only folder holds";
  fs::create_directories(Path("tree/pages/IMAGES"));
  WriteFile("tree/pages/IMAGES/a.bmp", "x");
  WriteFile("tree/pages/page.html", "x");
  WriteFile("tree/project.qmp", "x");
  // At 0555 the folder can still be listed, but nothing inside it can be unlinked: only a.bmp is
  // left.
  chmod(Path("tree/pages/IMAGES").c_str(), 0555);
  EXPECT_EQ(Empty(), "left; T/pages/IMAGES/a.bmp cannot be removed: Permission denied");
  EXPECT_FALSE(fs::exists(Path("tree/project.qmp")));
  EXPECT_FALSE(fs::exists(Path("tree/pages/page.html")));
  EXPECT_TRUE(fs::exists(Path("tree/pages/IMAGES/a.bmp")));
}

TEST_F(TreeRemovalTest, AFolderThatCannotBeOpenedIsTold) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any folder";
  fs::create_directories(Path("tree/shut/inside"));
  // At 0300 the folder cannot be listed, so the failure names the folder itself.
  chmod(Path("tree/shut").c_str(), 0300);
  EXPECT_EQ(Empty(), "left; T/shut cannot be removed: Permission denied");
}

TEST_F(TreeRemovalTest, StopsWhenAskedAndLeavesTheRest) {
  for (int i = 0; i < 10; ++i) WriteFile("tree/f" + std::to_string(i), "x");
  int asked = 0;
  // Six files are left, so four removals came before the fifth call to the stop returned true.
  EXPECT_EQ(Empty([&] { return ++asked > 4; }), "left");
  EXPECT_EQ(CountFiles(Tree().get()), 6u);
}

TEST(FilesTextTest, CountsFiles) {
  EXPECT_EQ(FilesText(0), "0 files");
  EXPECT_EQ(FilesText(1), "1 file");
  EXPECT_EQ(FilesText(73), "73 files");
}

}  // namespace
