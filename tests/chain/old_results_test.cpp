/*
 * Tests RefusedResults, which looks at what an output folder holds and tells, one text each, why
 * an entry may not be replaced by a chain's new results, and also tests PathIn. The fixture lays
 * out a chain's usual results, each case changes one thing in them, and the refusals are compared
 * as text with the folder's path and the shared advice cut off. The permission case runs only as a
 * non-root user, and the shared sticky folder case runs only as root, since it gives files to
 * another user.
 */
#include "chain/old_results.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/common/temp_folder.h"
#include "tests/common/user_text.h"

namespace {

namespace fs = std::filesystem;

// A user id other than root's, given to files with lchown in the root-only test.
constexpr uid_t kOther = 1002;

class OldResultsTest : public TempFolderTest {
 protected:
  // The results of a chain's run in `folder`.
  void ChainResults(const std::string& folder) const {
    fs::create_directories(Path(folder + "/pages/IMAGES"));
    // A project that begins with a tag line; a project of one empty line is accepted too, but
    // other text is refused as holding no project.
    WriteFile(folder + "/project.qmp", "[PP_]PSD_QM_NetPages:PASSED\n");
    // The log's first line begins with "== QM_NetImport ", the start that the refusal of a foreign
    // log quotes.
    WriteFile(folder + "/run.log", "== QM_NetImport board.net DEMO\nQM_NetImport st:\n");
    WriteFile(folder + "/pages/EachDevice_DEMO.VIN.html", "<html>");
    WriteFile(folder + "/pages/style1.css", "p {}");
    // A leftover named ".qm-" and six characters is accepted, while one of five characters is
    // refused, so the length is part of what is checked.
    WriteFile(folder + "/pages/.qm-a1B2c3", "");
    WriteFile(folder + "/pages/IMAGES/A_res_yoko_40x25.bmp", "BM");
  }
  // The refusals of the results in `folder`, one per line, without the
  // folder's path and the advice.
  std::string Refusals(const std::string& folder) const {
    // RefusedResults works on the opened folder, and "OUT" is the name it puts before each entry
    // in its texts.
    const cFd out(open(Path(folder).c_str(), O_RDONLY | O_DIRECTORY));
    std::string text;
    for (std::string refusal : RefusedResults(out.get(), "OUT")) {
      // Every refusal must end with this advice; the rest is kept with a newline, so "" means
      // nothing was refused.
      const std::string advice = "; choose another OUT_FOLDER or move it away";
      EXPECT_TRUE(refusal.ends_with(advice)) << refusal;
      text += refusal.substr(0, refusal.size() - advice.size()) + "\n";
    }
    return text;
  }
};

TEST_F(OldResultsTest, OnlyWhatAChainMadeMayBeReplaced) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    std::string refusals;
  } cases[] = {
      {"a chain's results", [](const std::string&) {}, ""},
      {"none",
       [](const std::string& out) {
         // An output folder that is empty refuses nothing.
         fs::remove_all(out);
         fs::create_directory(out);
       },
       ""},
      {"an empty project, as a new one starts",
       [this](const std::string& out) { WriteFile(out + "/project.qmp", "\n"); }, ""},
      {"a user's note in the pages",
       [this](const std::string& out) { WriteFile(out + "/pages/notes.txt", "mine"); },
       "OUT/pages cannot be replaced: it holds notes.txt, which the chain does not write\n"},
      {"a file of the user's among the icons",
       [this](const std::string& out) { WriteFile(out + "/pages/IMAGES/logo.png", ""); },
       "OUT/pages cannot be replaced: it holds IMAGES/logo.png, which the chain does not write\n"},
      {"a folder among the icons",
       [](const std::string& out) { fs::create_directory(out + "/pages/IMAGES/sub"); },
       "OUT/pages cannot be replaced: it holds IMAGES/sub, which the chain does not write\n"},
      {"a page that is a folder",
       [](const std::string& out) { fs::create_directory(out + "/pages/EachDevice_X.html"); },
       "OUT/pages cannot be replaced: it holds EachDevice_X.html, which the chain does not "
       "write\n"},
      {"a leftover of another length",
       [this](const std::string& out) { WriteFile(out + "/pages/.qm-a1B2c", ""); },
       "OUT/pages cannot be replaced: it holds .qm-a1B2c, which the chain does not write\n"},
      {"pages that are a file",
       [this](const std::string& out) {
         // A file where the pages folder was is refused for its type, before anything in it is
         // looked at.
         fs::remove_all(out + "/pages");
         WriteFile(out + "/pages", "");
       },
       "OUT/pages cannot be replaced: it is not a folder\n"},
      {"pages that are a link",
       [](const std::string& out) {
         // The real folder goes outside "out", into "moved", which is removed before each case so
         // the next rename has a free name.
         fs::rename(out + "/pages", out + "/../moved");
         fs::create_directory_symlink("../moved", out + "/pages");
       },
       "OUT/pages cannot be replaced: it is a symbolic link, not a folder the chain writes\n"},
      {"a log of the user's, and a draft in a folder named project.qmp",
       [this](const std::string& out) {
         // Two entries are refused at once, and both refusals are told, project.qmp's first.
         WriteFile(out + "/run.log", "my own log\n");
         fs::remove(out + "/project.qmp");
         fs::create_directory(out + "/project.qmp");
         WriteFile(out + "/project.qmp/draft.txt", "draft");
       },
       "OUT/project.qmp cannot be replaced: it is a folder, not a file the chain writes\n"
       "OUT/run.log cannot be replaced: it is not a chain's log (its first line does not begin "
       "with \"== QM_NetImport \")\n"},
      {"an empty log", [this](const std::string& out) { WriteFile(out + "/run.log", ""); },
       "OUT/run.log cannot be replaced: it is not a chain's log (its first line does not begin "
       "with \"== QM_NetImport \")\n"},
      {"a project that is a link",
       [](const std::string& out) {
         // The link points at run.log, a file the chain writes, yet a link is still refused.
         fs::remove(out + "/project.qmp");
         fs::create_symlink("run.log", out + "/project.qmp");
       },
       "OUT/project.qmp cannot be replaced: it is a symbolic link, not a file the chain writes\n"},
      {"a project that holds no project",
       [this](const std::string& out) { WriteFile(out + "/project.qmp", "my notes\n"); },
       "OUT/project.qmp cannot be replaced: it holds no project\n"},
      {"a FIFO as the log",
       [](const std::string& out) {
         // With a FIFO as the log, its type is told, not its first line.
         fs::remove(out + "/run.log");
         mkfifo((out + "/run.log").c_str(), 0600);
       },
       "OUT/run.log cannot be replaced: it is not a regular file\n"},
  };
  // Each case starts from fresh results, so the changes of one case never reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("out"));
    fs::remove_all(Path("moved"));
    ChainResults("out");
    c.change(Path("out"));
    EXPECT_EQ(Refusals("out"), c.refusals);
  }
}

TEST_F(OldResultsTest, AProjectThatThisUserMayNotWriteIsNotReplaced) {
  // Root passes the write permission check, so the refusal could not be seen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  ChainResults("out");
  // Read-only for everyone, which makes the refusal carry the system's text for the error.
  chmod(Path("out/project.qmp").c_str(), 0444);
  EXPECT_EQ(Refusals("out"), "OUT/project.qmp cannot be replaced: Permission denied\n");
}

// In a sticky folder that others may write, another user's result is not
// the runner's to replace, root's run's neither, as the programs' save
// keeps it.
TEST_F(OldResultsTest, AnotherUsersResultInASharedStickyFolderStays) {
  // Only root may give a file to kOther.
  if (geteuid() != 0) GTEST_SKIP() << "gives files to another user, which needs root";
  ChainResults("out");
  // Sticky and writable by all, the case in which an entry owned by someone else is kept.
  chmod(Path("out").c_str(), 01777);
  const std::string theirs =
      "the file in the shared folder OUT belongs to another user (" + UserText(kOther) + ")";
  for (const char* name : {"run.log", "project.qmp", "pages"}) {
    SCOPED_TRACE(name);
    // lchown changes the entry itself, not a link's target; each name is given back to root at the
    // end of its turn, so only one refusal is told at a time.
    ASSERT_EQ(lchown(Path(std::string("out/") + name).c_str(), kOther, kOther), 0);
    EXPECT_EQ(Refusals("out"),
              "OUT/" + std::string(name) + " cannot be replaced: " + theirs + ": not replaced\n");
    ASSERT_EQ(lchown(Path(std::string("out/") + name).c_str(), 0, 0), 0);
  }
  // The pages folder is made sticky and writable by all as well, so a file of another user inside
  // it refuses the whole of pages, and the inner text names OUT/pages.
  chmod(Path("out/pages").c_str(), 01777);
  ASSERT_EQ(lchown(Path("out/pages/style1.css").c_str(), kOther, kOther), 0);
  EXPECT_EQ(Refusals("out"),
            "OUT/pages cannot be replaced: it holds style1.css: the file in the shared folder "
            "OUT/pages belongs to another user (" +
                UserText(kOther) + "): not replaced\n");
}

// PathIn adds a slash only where the folder does not already end in one.
TEST(PathInTest, JoinsAFolderAndAName) {
  EXPECT_EQ(PathIn("out", "run.log"), "out/run.log");
  EXPECT_EQ(PathIn("out/", "run.log"), "out/run.log");
  EXPECT_EQ(PathIn("/", "run.log"), "/run.log");
}

}  // namespace
