#pragma once
// The run's log, run.log in the run's folder: the standard output and error
// of every program, each after a line "== PROGRAM ARGS" that names the
// program and its arguments as the user gave them. Its first line, that of
// QM_NetImport, tells a chain's log from any other file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/unique_fd.h"

// How every chain's log begins.
inline constexpr std::string_view kChainLogStart = "== QM_NetImport ";

class cRunLog {
 public:
  // Makes the log as a new file "run.log" in the run's folder `folder`;
  // nothing, with errno set, when it cannot be made.
  static std::optional<cRunLog> Make(int folder);

  // Writes the line that names `program` and its `args`, joined by blanks.
  // Returns 0, or the system's error number.
  int Heading(const std::string& program, const std::vector<std::string>& args) const;

  // Writes `line` and its line end. Returns 0, or the system's error number.
  int Append(std::string_view line) const;

  // The last `count` lines, as `tail -n COUNT` shows them (without their
  // line ends).
  std::vector<std::string> Tail(size_t count) const;

  // The log open for appending: the programs' standard output and error.
  int fd() const { return fd_.get(); }

 private:
  explicit cRunLog(cFd fd) : fd_(std::move(fd)) {}

  cFd fd_;
};
