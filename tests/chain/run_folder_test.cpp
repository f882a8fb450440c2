/*
 * Tests cRunFolder::Make, which makes a new folder inside the output folder for a run, named
 * ".chain-" and six letters or digits, with mode 0700, and enters it. An optional hook runs
 * between making and entering; when something else stands under the name by then, Make refuses it
 * and tells its name in the failure, while a folder that cannot be made is told with its errno.
 * StillIn and Remove are used on a folder that was made and filled, and Remove takes away the
 * folder with everything in it.
 */
#include "chain/run_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOther = 1002;

class RunFolderTest : public TempFolderTest {
 protected:
  // private/project.qmp shows whether a swapped-in link let the run reach a folder outside "out".
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(Path("out"));
    fs::create_directories(Path("private"));
    WriteFile("private/project.qmp", "private");
  }
  cFd Out() const { return cFd(open(Path("out").c_str(), O_RDONLY | O_DIRECTORY)); }
  // The outcome of making the run folder with `swap` between making and
  // entering it: "entered NAME", "swapped NAME" or "cannot make: ERR".
  std::string Make(const std::function<void(const std::string&)>& swap) const {
    const cFd out = Out();
    cRunFolderFailure failure;
    // `swap` is called with the new folder's name after it is made and before it is entered.
    const std::optional<cRunFolder> run = cRunFolder::Make(out.get(), &failure, swap);
    if (run) return "entered " + run->name();
    // A nonzero make_error means the folder could not be made; otherwise the failure is a swap,
    // told by its name.
    if (failure.make_error != 0) return "cannot make: " + std::to_string(failure.make_error);
    return "swapped " + failure.name;
  }
  std::string In(const std::string& name) const { return Path("out/" + name); }
};

TEST_F(RunFolderTest, MakesAPrivateFolderOfANewNameAndRemovesItWhole) {
  const cFd out = Out();
  cRunFolderFailure failure;
  std::optional<cRunFolder> run = cRunFolder::Make(out.get(), &failure);
  ASSERT_TRUE(run);
  const std::string& name = run->name();
  // ".chain-" takes 7 characters, so 13 in all leaves 6 letters or digits.
  EXPECT_TRUE(name.size() == 13 && name.starts_with(".chain-") &&
              std::all_of(name.begin() + 7, name.end(),
                          [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      << name;
  struct stat st;
  ASSERT_EQ(fstat(run->fd(), &st), 0);
  // Only the owner may read, write or enter the run folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::create_directories(In(run->name()) + "/pages/IMAGES");
  WriteFile("out/" + run->name() + "/pages/IMAGES/a.bmp", "x");
  EXPECT_TRUE(run->StillIn(out.get()));
  std::vector<std::string> failures;
  // Folders inside the run folder are removed too, so "out" is left empty and no failure is told.
  EXPECT_TRUE(run->Remove(
      out.get(), "out/" + run->name(), [] { return false; }, &failures));
  EXPECT_TRUE(fs::is_empty(Path("out")));
  EXPECT_TRUE(failures.empty());
}

// Another user who may write the output folder swaps the new folder before
// it is entered: nothing of what the swap puts there is taken for the run.
TEST_F(RunFolderTest, AFolderSwappedBeforeItIsEnteredIsRefused) {
  // Each swap moves the new folder aside and puts in its place what it
  // names; `other` makes that another user's, which needs root.
  const struct {
    const char* name;
    std::function<void(const std::string&)> put;
    // True marks a case that gives the folder to another user, which needs root.
    bool other;
  } cases[] = {
      {"a link to a private folder",
       [&](const std::string& made) { fs::create_directory_symlink(Path("private"), In(made)); },
       false},
      {"an older run folder of the runner's, not empty",
       [&](const std::string& made) {
         fs::create_directory(In(made));
         chmod(In(made).c_str(), 0700);
         WriteFile("out/" + made + "/project.qmp", "kept");
       },
       false},
      {"a folder that others may enter",
       [&](const std::string& made) {
         fs::create_directory(In(made));
         chmod(In(made).c_str(), 0777);
       },
       false},
      {"a file", [&](const std::string& made) { WriteFile("out/" + made, ""); }, false},
      {"another user's empty private folder",
       [&](const std::string& made) {
         fs::create_directory(In(made));
         chmod(In(made).c_str(), 0700);
         if (chown(In(made).c_str(), kOther, kOther) != 0) ADD_FAILURE() << "no chown";
       },
       true},
  };
  for (const auto& c : cases) {
    // Cases needing root are skipped when not run as root.
    if (c.other && geteuid() != 0) continue;
    SCOPED_TRACE(c.name);
    std::string made;
    const std::string outcome = Make([&](const std::string& name) {
      made = name;
      // The folder Make made is moved aside under another name, and its name is given to what the
      // case puts there.
      fs::rename(In(name), In("moved" + name));
      c.put(name);
    });
    EXPECT_EQ(outcome, "swapped " + made);
    // A link to the private folder was never written through.
    EXPECT_EQ(ReadFile("private/project.qmp"), "private");
    // The older run folder's own file is left untouched by the refusal.
    if (!fs::is_symlink(In(made)) && fs::exists(In(made) + "/project.qmp")) {
      EXPECT_EQ(ReadFile("out/" + made + "/project.qmp"), "kept");
    }
    fs::remove_all(In(made));
  }
}

TEST_F(RunFolderTest, AFolderThatCannotBeMadeTellsWhy) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  // Without write permission on "out", the folder cannot be made, and the errno tells it.
  chmod(Path("out").c_str(), 0555);
  EXPECT_EQ(Make(nullptr), "cannot make: " + std::to_string(EACCES));
}

}  // namespace
