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

  bool ok() const { return exit_code_ == 0; }
  int exit_code() const { return exit_code_; }
  const std::string& err() const { return err_; }
  const std::string& out() const { return out_; }

 private:
  Status() = default;
  int exit_code_ = 0;
  std::string err_;
  std::string out_;
};

// Exit codes of every program.
enum ExitCode : int {
  kExitOk = 0,
  kExitInputError = 1,  // an input cannot be read or an output cannot be written
  kExitUsage = 2,       // a command line that cannot be run
  kExitInternal = 3,    // an internal failure (such as exhausted memory)
};
