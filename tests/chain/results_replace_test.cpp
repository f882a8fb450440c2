/*
 * Tests cResultsReplace, which puts the run folder's new project.qmp, run.log and pages in the
 * place of the old ones in the output folder, leaving the old ones in the run folder. Every rename
 * goes through a cRename with renameat2's arguments that returns 0 or an errno, so tests can make
 * given renames fail. Run gives kDone, kUndone when a failure was put back, or kMixed when a put
 * back failed too; failure keeps the first failure's text. The old results are checked again just
 * before they are replaced, and the project and log keep the old files' mode and owner.
 */
#include "chain/results_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "common/platform/unique_fd.h"
#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOther = 1002;

class ResultsReplaceTest : public TempFolderTest {
 protected:
  // Every test starts with old results in "out" and new ones in "run".
  void SetUp() override {
    TempFolderTest::SetUp();
    Results("out", "old");
    Results("run", "new");
  }
  // Results whose files hold `which`.
  void Results(const std::string& folder, const std::string& which) const {
    fs::create_directories(Path(folder + "/pages"));
    WriteFile(folder + "/project.qmp", "[PP_]" + which + "\n");
    WriteFile(folder + "/run.log", "== QM_NetImport " + which + "\n");
    WriteFile(folder + "/pages/EachDevice_" + which + ".html", which);
  }
  // The files of `folder`, each with its bytes.
  std::string Files(const std::string& folder) const {
    // The set sorts the names, so the listing's order holds from run to run; folders are left out,
    // and each name is followed by "=" and its bytes without a separator.
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(Path(folder))) {
      if (!e.is_directory()) names.insert(fs::relative(e.path(), Path(folder)).string());
    }
    std::string text;
    for (const std::string& name : names) text += name + "=" + ReadFile(folder + "/" + name);
    return text;
  }
  cReplaceOutcome Replace(cResultsReplace::cRename rename = nullptr) const {
    const cFd out(open(Path("out").c_str(), O_RDONLY | O_DIRECTORY));
    const cFd run(open(Path("run").c_str(), O_RDONLY | O_DIRECTORY));
    // "OUT" and "OUT/.chain-X" are only the names put in texts; the work goes through the two
    // opened folders.
    return cResultsReplace(out.get(), "OUT", run.get(), "OUT/.chain-X", std::move(rename)).Run();
  }
  // A rename that fails with `err` for the entry named `name`, the first
  // time, and otherwise renames.
  static cResultsReplace::cRename FailingFor(const std::string& name, int err) {
    // The flag is shared by every copy of the rename, so only the first rename of `name` fails and
    // a put back of the same name succeeds.
    auto failed = std::make_shared<bool>(false);
    return [=](int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
      if (from == name && !*failed) {
        *failed = true;
        return err;
      }
      // renameat2 gives -1 and sets errno on failure, and the result is turned into 0 or that
      // errno.
      return renameat2(from_folder, from, to_folder, to, flags) == 0 ? 0 : errno;
    };
  }

  const std::string old_ =
      "pages/EachDevice_old.html=oldproject.qmp=[PP_]old\nrun.log=== QM_NetImport old\n";
  const std::string new_ =
      "pages/EachDevice_new.html=newproject.qmp=[PP_]new\nrun.log=== QM_NetImport new\n";
};

TEST_F(ResultsReplaceTest, TheNewResultsTakeThePlaceOfTheOldOnes) {
  const cReplaceOutcome outcome = Replace();
  EXPECT_EQ(outcome.end, cReplaceOutcome::cEnd::kDone);
  EXPECT_TRUE(outcome.old_moved);
  EXPECT_EQ(Files("out"), new_);
  // After an exchange, the old results wait under their own names in the run folder.
  EXPECT_EQ(Files("run"), old_) << "the old ones wait in the run's folder";
}

TEST_F(ResultsReplaceTest, WithoutOldResultsTheNewOnesMoveIn) {
  fs::remove_all(Path("out"));
  fs::create_directory(Path("out"));
  const cReplaceOutcome outcome = Replace();
  EXPECT_EQ(outcome.end, cReplaceOutcome::cEnd::kDone);
  EXPECT_FALSE(outcome.old_moved);
  EXPECT_EQ(Files("out"), new_);
  // With no old results, nothing moves back, so the run folder is left empty.
  EXPECT_TRUE(fs::is_empty(Path("run")));
}

// Where the file system cannot exchange two names, the old result moves
// aside first.
TEST_F(ResultsReplaceTest, WithoutExchangeTheOldResultsMoveAsideFirst) {
  const cReplaceOutcome outcome =
      Replace([](int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
        // Any rename with flags, such as an exchange, is refused with EINVAL, as on a file system
        // that cannot exchange; plain renames still work.
        if (flags != 0) return EINVAL;
        return renameat(from_folder, from, to_folder, to) == 0 ? 0 : errno;
      });
  EXPECT_EQ(outcome.end, cReplaceOutcome::cEnd::kDone);
  EXPECT_EQ(Files("out"), new_);
  // Moved aside first, the old results wait in the run folder under names beginning with "old-".
  EXPECT_EQ(Files("run"),
            "old-pages/EachDevice_old.html=oldold-project.qmp=[PP_]old\n"
            "old-run.log=== QM_NetImport old\n");
}

TEST_F(ResultsReplaceTest, AFailedRenamePutsBackWhatWasReplaced) {
  // The first rename of pages fails, and what was already replaced goes back, so both folders end
  // as they began.
  const cReplaceOutcome outcome = Replace(FailingFor("pages", EACCES));
  EXPECT_EQ(outcome.end, cReplaceOutcome::cEnd::kUndone);
  EXPECT_EQ(outcome.failure,
            "the new pages could not take the place of OUT/pages: Permission denied");
  EXPECT_EQ(Files("out"), old_);
  EXPECT_EQ(Files("run"), new_);
}

TEST_F(ResultsReplaceTest, APutBackThatFailsIsTold) {
  auto failures = std::make_shared<int>(0);
  const cReplaceOutcome outcome = Replace(
      [=](int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
        // At most two renames fail: one of pages, and then one of run.log once a failure happened,
        // which stops run.log from going back.
        const bool fails =
            std::string(from) == "pages" || (*failures > 0 && from == std::string("run.log"));
        if (fails && (*failures)++ < 2) return EIO;
        return renameat2(from_folder, from, to_folder, to, flags) == 0 ? 0 : errno;
      });
  EXPECT_EQ(outcome.end, cReplaceOutcome::cEnd::kMixed);
  // The failure told is still that of pages, the first one.
  EXPECT_EQ(outcome.failure,
            "the new pages could not take the place of OUT/pages: Input/output error");
}

// Someone put something else in the place of an old result during the run:
// nothing is replaced.
TEST_F(ResultsReplaceTest, WhatIsNoLongerAChainsResultIsNotReplaced) {
  // Written after the setup, so the old pages change only after the results were made; the check
  // before replacing finds it.
  WriteFile("out/pages/notes.txt", "mine");
  const cReplaceOutcome outcome = Replace();
  EXPECT_EQ(outcome.end, cReplaceOutcome::cEnd::kUndone);
  EXPECT_EQ(outcome.failure,
            "OUT/pages cannot be replaced: it holds notes.txt, which the chain does not write");
  // The refusal stops the whole replace, so even the project, which had no fault, is not replaced.
  EXPECT_EQ(ReadFile("out/project.qmp"), "[PP_]old\n");
}

TEST_F(ResultsReplaceTest, TheNewProjectAndLogKeepWhatTheOldOnesHad) {
  // Modes unlike those the new files were made with, so keeping them shows.
  chmod(Path("out/project.qmp").c_str(), 0640);
  chmod(Path("out/run.log").c_str(), 0604);
  const bool root = geteuid() == 0;
  // Only root can give the old project to kOther, and only then is the owner checked.
  if (root) {
    ASSERT_EQ(chown(Path("out/project.qmp").c_str(), kOther, kOther), 0);
  }
  ASSERT_EQ(Replace().end, cReplaceOutcome::cEnd::kDone);
  struct stat st;
  ASSERT_EQ(stat(Path("out/project.qmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, kOther);
  }
  ASSERT_EQ(stat(Path("out/run.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

}  // namespace
