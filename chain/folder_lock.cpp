#include "chain/folder_lock.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

#include "common/platform/unique_fd.h"

namespace {

// Waits for the lock on a thread of its own, through `lock`, a copy of the
// folder's descriptor (the lock is the description's), and tells through
// the event descriptor `ready` once it holds it: the counter is 1, or 1 +
// the error number of a lock that failed. Both copies are the thread's to
// close. The thread outlives the call when a signal comes first; the
// process then ends soon after.
void WaitForLock(int lock, int ready) {
  uint64_t told = 1;
  if (flock(lock, LOCK_EX) != 0) told += static_cast<uint64_t>(errno);
  close(lock);
  (void)write(ready, &told, sizeof told);
  close(ready);
}

}  // namespace

cLockTaken LockFolder(int folder, const std::function<void()>& waiting,
                      const std::function<int(int ready)>& wait_for) {
  if (flock(folder, LOCK_EX | LOCK_NB) == 0) return {};
  if (errno != EWOULDBLOCK) return {0, errno};
  waiting();
  const cFd ready(eventfd(0, EFD_CLOEXEC));
  cFd thread_ready(ready.ok() ? fcntl(ready.get(), F_DUPFD_CLOEXEC, 0) : -1);
  cFd thread_lock(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!thread_ready.ok() || !thread_lock.ok()) return {0, errno};
  try {
    std::thread(WaitForLock, thread_lock.get(), thread_ready.get()).detach();
  } catch (const std::system_error& e) {
    return {0, e.code().value()};
  }
  thread_lock.Release();
  thread_ready.Release();
  if (const int sig = wait_for(ready.get())) return {sig, 0};
  uint64_t told = 1;
  if (read(ready.get(), &told, sizeof told) != sizeof told) return {0, errno};
  return {0, static_cast<int>(told - 1)};
}
