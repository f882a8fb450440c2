#pragma once
// Runs the chain's programs as child processes, one at a time: each in the
// run's folder (entered through its descriptor, never by a path), its
// standard output and error into the run's log, its standard input the
// chain's, and with the signal mask the chain had at its start, so that
// the signals the chain holds back reach the program as they would without
// the chain. No other descriptor of the chain's reaches it (all are
// close-on-exec). A signal that comes for the chain alone waits, held back,
// until the program has ended.

#include <signal.h>

#include <string>
#include <vector>

// How a child process ended.
struct cEnded {
  int start_error = 0;  // the system's error number when it could not start
  bool by_signal = false;
  int code = 0;  // its exit code, or the signal that ended it

  // The exit code a shell would tell: 128 + N for signal N.
  int ShellCode() const { return by_signal ? 128 + code : code; }
};

class cSubprocess {
 public:
  // Children run in the folder `folder` and write into `output`, both open
  // descriptors that must stay open while this lives.
  cSubprocess(int folder, int output, const sigset_t& mask)
      : folder_(folder), output_(output), mask_(mask) {}

  // Runs `argv` (argv[0] a path, or a name looked up on PATH when
  // `search_path`) and waits for its end.
  cEnded Run(const std::vector<std::string>& argv, bool search_path) const;

 private:
  int folder_;
  int output_;
  sigset_t mask_;
};
