#pragma once
// The signals whose default action ends a process (SIGHUP, SIGINT, SIGQUIT,
// SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGSTKFLT, SIGPOLL, SIGPWR,
// SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ and the real-time ones; not those of
// a fault of the program itself), held back while the chain runs: each
// waits, pending, until the chain asks for it at a point where it can act on
// it (remove its run folder, keep the results whole). A signal ignored at
// start is not held: it stays ignored, for the chain and for its programs.

#include <signal.h>

#include <string>

class cEndingSignals {
 public:
  // Blocks every ending signal whose action is the default. Called first
  // thing, before any thread starts, so that every thread blocks them.
  static cEndingSignals BlockAtStart();

  // The pending signal taken, or 0 when none is pending; never waits.
  int TakePending() const;

  // Waits until `fd` can be read or a signal comes: the signal taken, or 0
  // when `fd` is ready (or cannot be waited for).
  int WaitFor(int fd) const;

  // The signal mask that the chain's programs start with: the chain's own
  // at its start.
  const sigset_t& child_mask() const { return start_mask_; }

  // Ends the process by `sig`, as one that the signal ended, without a core
  // file; a signal ignored at start ends it with exit code 128 + `sig`.
  [[noreturn]] void EndBy(int sig) const;

  // Whether a program that `sig` ended was ended as the chain would be.
  static bool Ends(int sig);

  // How messages name `sig`: "SIGINT", or "signal 34" for a real-time one.
  static std::string Name(int sig);

 private:
  sigset_t held_;
  sigset_t start_mask_;
};
