/*
 * Blocks, at start, the ending signals still at their default action, and takes them later when
 * asked. TakePending never waits. WaitFor also waits on a descriptor through a signalfd. EndBy
 * restores the default action and raises the signal, so the process ends by it. held_ is the set
 * both blocked and waited on. start_mask_ keeps the mask from before the block, for the programs
 * the chain runs.
 */
#include "chain/ending_signals.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/platform/unique_fd.h"

namespace {

struct cNamedSignal {
  int sig;
  const char* name;
};

constexpr cNamedSignal kEnding[] = {
    {SIGHUP, "SIGHUP"},       {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGPIPE, "SIGPIPE"},
    {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
    {SIGSTKFLT, "SIGSTKFLT"}, {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},   {SIGVTALRM, "SIGVTALRM"},
    {SIGPROF, "SIGPROF"},     {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
};

bool AtDefault(int sig) {
  struct sigaction action;
  return sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_DFL;
}

}  // namespace

cEndingSignals cEndingSignals::BlockAtStart() {
  cEndingSignals signals;
  sigemptyset(&signals.held_);
  // A signal ignored or caught at start stays out of held_, so it is never taken and keeps its
  // action.
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (Ends(sig) && AtDefault(sig)) sigaddset(&signals.held_, sig);
  }
  sigprocmask(SIG_BLOCK, &signals.held_, &signals.start_mask_);
  return signals;
}

int cEndingSignals::TakePending() const {
  const struct timespec now = {0, 0};
  for (;;) {
    // A zero timeout makes sigtimedwait return at once. No pending signal gives 0, and EINTR is
    // tried again.
    const int sig = sigtimedwait(&held_, nullptr, &now);
    if (sig > 0) return sig;
    if (errno != EINTR) return 0;
  }
}

// A signalfd reads the held signals as they come, so one poll waits for
// both; reading it takes the signal as sigtimedwait would.
int cEndingSignals::WaitFor(int fd) const {
  const cFd signal_fd(signalfd(-1, &held_, SFD_CLOEXEC));
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {signal_fd.get(), POLLIN, 0}};
  // When signalfd fails, only fd is waited on, and a signal is then found only by the TakePending
  // at the end.
  const nfds_t count = signal_fd.ok() ? 2 : 1;
  while (poll(fds, count, -1) < 0) {
    if (errno != EINTR) return 0;
  }
  if (count == 2 && (fds[1].revents & POLLIN)) {
    struct signalfd_siginfo info;
    if (read(signal_fd.get(), &info, sizeof info) == sizeof info) {
      return static_cast<int>(info.ssi_signo);
    }
  }
  // fd became ready or the read came short; a signal that came meanwhile still wins.
  return TakePending();
}

void cEndingSignals::EndBy(int sig) const {
  if (sigismember(&held_, sig) == 1) {
    const struct rlimit no_core = {0, 0};
    // A zero core limit stops SIGQUIT, SIGXCPU and SIGXFSZ, whose default action also dumps core,
    // from writing one.
    setrlimit(RLIMIT_CORE, &no_core);
    signal(sig, SIG_DFL);
    raise(sig);  // pending while blocked: delivered once unblocked below
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
  }
  // This is reached only for a signal not held, such as one ignored at start: SIGINT gives 130.
  std::exit(128 + sig);
}

bool cEndingSignals::Ends(int sig) {
  // Every real-time signal ends a process by default, so their range needs no table entry.
  if (sig >= SIGRTMIN && sig <= SIGRTMAX) return true;
  for (const cNamedSignal& s : kEnding) {
    if (s.sig == sig) return true;
  }
  return false;
}

std::string cEndingSignals::Name(int sig) {
  for (const cNamedSignal& s : kEnding) {
    if (s.sig == sig) return s.name;
  }
  return "signal " + std::to_string(sig);
}
