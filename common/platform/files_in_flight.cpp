#include "common/platform/files_in_flight.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// A place in the list. Its thread claims it (kOpening), writes the name,
// makes the file and marks it kOpen, all with the ending signals blocked,
// so the handler never runs on a thread whose entry is kOpening: it waits
// such an entry out on other threads and removes the kOpen files.
enum : int { kFree, kOpening, kOpen };

// The file is named by its folder's descriptor and its name there, so the
// handler removes exactly the file that was made, wherever the folder is now.
struct cEntry {
  std::atomic<int> state{kFree};
  int folder = -1;
  char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

constexpr size_t kEntries = 64;

// The signals whose default action ends the process, but for those of a
// fault of the program itself, which would only fault again in the handler;
// with them the real-time signals SIGRTMIN to SIGRTMAX.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE,   SIGALRM,
                                  SIGTERM, SIGUSR1,   SIGUSR2, SIGSTKFLT, SIGPOLL,
                                  SIGPWR,  SIGVTALRM, SIGPROF, SIGXCPU,   SIGXFSZ};

// The list is shared with the signal handler, so it is process-wide state: a
// fixed table of lock-free atomics and plain bytes that the handler reads
// without locks or allocation. `ending` is set once the handler runs: no
// file is made after it has looked at the list.
constinit cEntry entries[kEntries];
constinit std::atomic<bool> ending{false};

void OnEndingSignal(int sig) {
  ending.store(true);
  for (cEntry& e : entries) {
    int state = e.state.load();
    while (state == kOpening) state = e.state.load();  // another thread is creating it
    if (state == kOpen) unlinkat(e.folder, e.name, 0);
  }
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(sig, &default_action, nullptr);
  raise(sig);  // blocked while the handler runs: delivered as it returns
}

// The set of the ending signals.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kEndingSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

// The ending signals blocked on the calling thread while it lives.
class cEndingSignalsBlocked {
 public:
  cEndingSignalsBlocked() {
    const sigset_t block = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &block, &saved_);
  }
  ~cEndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  cEndingSignalsBlocked(const cEndingSignalsBlocked&) = delete;
  cEndingSignalsBlocked& operator=(const cEndingSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

// A free entry, now kOpening, or kNotListed when all are taken.
size_t Claim() {
  for (size_t i = 0; i < kEntries; ++i) {
    int free = kFree;
    if (entries[i].state.compare_exchange_strong(free, kOpening)) return i;
  }
  return kNotListed;
}

}  // namespace

void RemoveFilesInFlightOnInterrupt() {
  struct sigaction action = {};
  action.sa_handler = OnEndingSignal;
  // The other ending signals wait while the handler runs on this thread, so
  // it never starts again on top of itself; other threads may run it at the
  // same time, which is harmless.
  action.sa_mask = EndingSignals();
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    struct sigaction old;
    if (!sigismember(&action.sa_mask, sig) || sigaction(sig, nullptr, &old) != 0 ||
        old.sa_handler != SIG_DFL) {
      continue;
    }
    sigaction(sig, &action, nullptr);
  }
}

int CreateInFlight(int folder, const char* name, const std::function<int()>& create,
                   size_t* entry) {
  const size_t length = std::strlen(name);
  const cEndingSignalsBlocked blocked;
  *entry = length <= NAME_MAX ? Claim() : kNotListed;
  if (*entry != kNotListed) {
    if (ending.load()) {
      // The handler has looked at the list and is ending the process: make
      // nothing it would not remove, and wait for the end.
      entries[*entry].state.store(kFree);
      for (;;) pause();
    }
    entries[*entry].folder = folder;
    std::memcpy(entries[*entry].name, name, length + 1);
  }
  const int made = create();
  const int err = errno;
  if (*entry != kNotListed) {
    entries[*entry].state.store(made >= 0 ? kOpen : kFree);
    if (made < 0) *entry = kNotListed;
  }
  errno = err;
  return made;
}

void LandInFlight(size_t entry) {
  if (entry != kNotListed) entries[entry].state.store(kFree);
}
