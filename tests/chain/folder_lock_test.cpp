/*
 * Tests LockFolder, which takes a folder descriptor, a callback it calls when it has to wait, and
 * a wait callback that receives a descriptor and returns a signal number or 0. It reports the
 * outcome in cLockTaken's signal and err. Each "run" is a separate open() of the test folder.
 * flock locks belong to an open file description, so two such opens contend for the lock just as
 * two processes would. Free() probes the lock afterwards through yet another open.
 */
#include "chain/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>

#include "common/platform/unique_fd.h"
#include "tests/common/temp_folder.h"

namespace {

class FolderLockTest : public TempFolderTest {
 protected:
  // The folder open again, a description of its own: another run's.
  cFd OpenFolder(int flags = O_RDONLY) const {
    return cFd(open(dir_.c_str(), flags | O_DIRECTORY | O_CLOEXEC));
  }
  // Whether a run could lock the folder now.
  bool Free() const {
    const cFd other = OpenFolder();
    // LOCK_NB makes the probe fail at once on a held lock instead of blocking the test.
    return flock(other.get(), LOCK_EX | LOCK_NB) == 0;
  }
};

TEST_F(FolderLockTest, AFreeFolderIsLockedAtOnce) {
  const cFd folder = OpenFolder();
  int waits = 0;
  const cLockTaken taken = LockFolder(
      folder.get(), [&] { ++waits; }, [](int) { return 0; });
  EXPECT_EQ(taken.signal, 0);
  EXPECT_EQ(taken.err, 0);
  EXPECT_EQ(waits, 0);
  EXPECT_FALSE(Free());
}

TEST_F(FolderLockTest, ASecondRunSaysOnceThatItWaitsAndGetsTheLockWhenTheFirstEnds) {
  cFd first = OpenFolder();
  ASSERT_EQ(flock(first.get(), LOCK_EX), 0);
  const cFd second = OpenFolder();
  int waits = 0;
  const cLockTaken taken = LockFolder(
      second.get(), [&] { ++waits; },
      [&](int ready) {
        // Dropping the first descriptor releases its lock, so the poll below can only return once
        // LockFolder's `ready` descriptor signals; -1 reports a failed poll.
        first.Reset(-1);  // the first run ends
        struct pollfd p = {ready, POLLIN, 0};
        return poll(&p, 1, -1) == 1 ? 0 : -1;
      });
  EXPECT_EQ(taken.signal, 0);
  EXPECT_EQ(taken.err, 0);
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(Free());
}

TEST_F(FolderLockTest, ASignalEndsTheWait) {
  const cFd first = OpenFolder();
  ASSERT_EQ(flock(first.get(), LOCK_EX), 0);
  const cFd second = OpenFolder();
  const cLockTaken taken = LockFolder(
      second.get(), [] {}, [](int) { return SIGINT; });
  EXPECT_EQ(taken.signal, SIGINT);
}

// A lock that fails is told as such, never taken for another run's lock.
TEST_F(FolderLockTest, AFailingLockIsNoOtherRun) {
  // An O_PATH descriptor cannot be locked at all, so flock fails with EBADF rather than
  // EWOULDBLOCK. That failure must come back as err, with no wait announced.
  const cFd unlockable = OpenFolder(O_PATH);
  int waits = 0;
  const cLockTaken taken = LockFolder(
      unlockable.get(), [&] { ++waits; }, [](int) { return 0; });
  EXPECT_EQ(taken.err, EBADF);
  EXPECT_EQ(waits, 0);
}

}  // namespace
