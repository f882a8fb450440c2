/*
 * Tests cEndingSignals inside child processes, because it blocks signals and can end the process.
 * BlockAtStart holds ending signals as pending until TakePending returns them, one per call, or 0
 * when none is left. WaitFor gives 0 once a descriptor is readable, or the number of a signal that
 * came first. EndBy ends the process by a signal, and Name and Ends name and classify signals.
 */
#include "chain/ending_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/common/child_process.h"

namespace {

// How a child process that runs `f` ended: "signal N" or "exit N".
std::string ChildEnd(const std::function<void()>& f) {
  // `status` is a wait status, decoded with the W macros, and a core dump is appended so that the
  // expectations reject one.
  const int status = StatusOfChild(f);
  if (WIFSIGNALED(status)) {
    return "signal " + std::to_string(WTERMSIG(status)) + (WCOREDUMP(status) ? " (core)" : "");
  }
  return "exit " + std::to_string(WEXITSTATUS(status));
}

TEST(EndingSignalsTest, ASignalWaitsUntilItIsTaken) {
  EXPECT_EQ(RunInChild([] {
              const cEndingSignals signals = cEndingSignals::BlockAtStart();
              // Right after blocking nothing is pending, so the first call returns 0.
              std::string said = std::to_string(signals.TakePending());
              raise(SIGTERM);
              raise(SIGUSR1);
              // SIGUSR1 is expected before SIGTERM, although SIGTERM was raised first, and 0 is
              // expected once both are taken.
              said += " " + std::to_string(signals.TakePending());
              said += " " + std::to_string(signals.TakePending());
              said += " " + std::to_string(signals.TakePending());
              return said;
            }),
            "0 " + std::to_string(SIGUSR1) + " " + std::to_string(SIGTERM) + " 0");
}

TEST(EndingSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
  EXPECT_EQ(RunInChild([] {
              // SIGHUP is ignored before blocking, so raising it leaves nothing pending and it is
              // kept out of the children's mask.
              signal(SIGHUP, SIG_IGN);
              const cEndingSignals signals = cEndingSignals::BlockAtStart();
              raise(SIGHUP);
              return std::to_string(signals.TakePending()) +
                     (sigismember(&signals.child_mask(), SIGHUP) ? " held for children" : "");
            }),
            "0");
  // Ending by an ignored signal is expected to exit with 128+N rather than to be killed by that
  // signal.
  EXPECT_EQ(ChildEnd([] {
              signal(SIGHUP, SIG_IGN);
              cEndingSignals::BlockAtStart().EndBy(SIGHUP);
            }),
            "exit " + std::to_string(128 + SIGHUP));
}

TEST(EndingSignalsTest, TheChainEndsByTheSignalWithoutACoreFile) {
  // SIGQUIT and SIGXCPU normally leave a core file, yet "(core)" must not appear. A realtime
  // signal is included as well.
  for (const int sig : {SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGXCPU, SIGRTMIN + 2}) {
    SCOPED_TRACE(sig);
    EXPECT_EQ(ChildEnd([sig] { cEndingSignals::BlockAtStart().EndBy(sig); }),
              "signal " + std::to_string(sig));
  }
}

TEST(EndingSignalsTest, WaitingForADescriptorEndsWithASignal) {
  EXPECT_EQ(RunInChild([] {
              const cEndingSignals signals = cEndingSignals::BlockAtStart();
              int ends[2];
              if (pipe(ends) != 0) return std::string("no pipe");
              // The written byte makes the first WaitFor return 0 at once. After the byte is read,
              // the pipe is empty, so only the raised SIGALRM can end the second wait.
              if (write(ends[1], "x", 1) != 1) return std::string("no write");
              std::string said = std::to_string(signals.WaitFor(ends[0]));
              char byte;
              if (read(ends[0], &byte, 1) != 1) return std::string("no read");
              raise(SIGALRM);
              return said + " " + std::to_string(signals.WaitFor(ends[0]));
            }),
            "0 " + std::to_string(SIGALRM));
}

TEST(EndingSignalsTest, NamesAndKinds) {
  EXPECT_EQ(cEndingSignals::Name(SIGINT), "SIGINT");
  EXPECT_EQ(cEndingSignals::Name(SIGIO), "SIGIO");
  // A signal without a name is printed as its number.
  EXPECT_EQ(cEndingSignals::Name(SIGRTMIN), "signal " + std::to_string(SIGRTMIN));
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
                        SIGSTKFLT, SIGIO, SIGPWR, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ}) {
    EXPECT_TRUE(cEndingSignals::Ends(sig)) << sig;
  }
  // Faults, stops, continuing, child and window changes, and the signal that cannot be caught are
  // expected not to end the chain.
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGKILL, SIGCHLD,
                        SIGSTOP, SIGTSTP, SIGCONT, SIGWINCH, SIGURG}) {
    EXPECT_FALSE(cEndingSignals::Ends(sig)) << sig;
  }
}

}  // namespace
