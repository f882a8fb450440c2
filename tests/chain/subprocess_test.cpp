/*
 * Tests cSubprocess, which starts a program in a given folder with its output and errors written
 * into a given log and with a given signal mask, and tells how it ended in a cEnded. ShellCode
 * gives the exit code, or 128 plus the signal's number when a signal ended the program, as shells
 * do. A program that cannot start is told by start_error.
 */
#include "chain/subprocess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "common/platform/unique_fd.h"
#include "tests/common/temp_folder.h"

namespace {

class SubprocessTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directory(Path("run"));
    // O_CLOEXEC keeps these descriptors from staying open in the started program under their own
    // numbers.
    folder_ = cFd(open(Path("run").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    log_ = cFd(open(Path("log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    // An empty mask, so the programs start with no signal held back.
    sigemptyset(&mask_);
  }
  cEnded Run(const std::string& script) const {
    return cSubprocess(folder_.get(), log_.get(), mask_).Run({"/bin/sh", "-c", script}, false);
  }

  cFd folder_;
  cFd log_;
  sigset_t mask_;
};

TEST_F(SubprocessTest, RunsInItsFolderWritingIntoItsOutput) {
  // pwd prints the program's working folder, and both output streams go into the log in the order
  // written.
  const cEnded ended = Run("pwd; echo on stderr >&2; echo made >file; exit 7");
  EXPECT_EQ(ended.start_error, 0);
  EXPECT_FALSE(ended.by_signal);
  EXPECT_EQ(ended.ShellCode(), 7);
  // The log shows the run folder as the working folder, with no file written into it.
  EXPECT_EQ(ReadFile("log"), Path("run") + "\non stderr\n");
  EXPECT_EQ(ReadFile("run/file"), "made\n");
}

// The chain holds its signals back; its programs start with the mask it
// gives them, so a signal ends a program as it would without the chain.
TEST_F(SubprocessTest, TheChildGetsTheMaskGivenAndTellsItsSignal) {
  sigset_t held, before;
  sigemptyset(&held);
  sigaddset(&held, SIGTERM);
  // SIGTERM is held back in the test's thread only while the program runs, and the old mask is put
  // back afterwards.
  pthread_sigmask(SIG_BLOCK, &held, &before);
  // The shell kills itself; with the empty mask it is given, SIGTERM ends it before "exit 0".
  const cEnded ended = Run("kill -TERM $$; exit 0");
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_TRUE(ended.by_signal);
  EXPECT_EQ(ended.code, SIGTERM);
  EXPECT_EQ(ended.ShellCode(), 128 + SIGTERM);
}

TEST_F(SubprocessTest, AProgramThatCannotStartTellsWhy) {
  const cSubprocess runner(folder_.get(), log_.get(), mask_);
  // With false, a path that does not exist fails to start with ENOENT.
  EXPECT_EQ(runner.Run({Path("missing")}, false).start_error, ENOENT);
  // With true, a bare name like "sh" starts, while a name of no program does not.
  EXPECT_NE(runner.Run({"qm-no-such-program"}, true).start_error, 0);
  EXPECT_EQ(runner.Run({"sh", "-c", "exit 3"}, true).ShellCode(), 3);
}

}  // namespace
