#pragma once
// The outcome of an operation that real input can make fail. A failed status
// carries the exit code the program ends with and the exact texts that report
// it; the program frame writes them in one place.

#include <string>
#include <utility>

class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  // `err` goes to standard error and `out` to standard output, out first.
  static Status Error(int exit_code, std::string err, std::string out = "") {
    Status s;
    s.exit_code_ = exit_code;
    s.err_ = std::move(err);
    s.out_ = std::move(out);
    return s;
  }
  // A failure that is reported at once while the run still goes on to its
  // pass mark and save; the program then ends with `exit_code`.
  static Status ErrorRunGoesOn(int exit_code, std::string err) {
    Status s = Error(exit_code, std::move(err));
    s.run_goes_on_ = true;
    return s;
  }

  bool ok() const { return exit_code_ == 0; }
  int exit_code() const { return exit_code_; }
  const std::string& err() const { return err_; }
  const std::string& out() const { return out_; }
  bool run_goes_on() const { return run_goes_on_; }

 private:
  Status() = default;
  int exit_code_ = 0;
  std::string err_;
  std::string out_;
  bool run_goes_on_ = false;
};

// Exit codes of every program.
enum ExitCode : int {
  kExitOk = 0,
  kExitInputError = 1,  // an input cannot be read or an output cannot be written
  kExitUsage = 2,       // a command line that cannot be run
  kExitInternal = 3,    // an internal failure (such as exhausted memory)
};
