#pragma once
// Where the chain tells what it does: its messages on standard error, each
// after its name and ": " (the name it was started under, "chain.sh"
// through the script), and its line per program on standard output. A
// stream that is closed does not stop the run by itself: the write fails
// in silence (a reader gone raises SIGPIPE, which the chain takes as any
// ending signal).

#include <string>
#include <string_view>

// How a fault of the file or folder `given`, named `what` ("netlist",
// "output folder"), is told: "the WHAT GIVEN PROBLEM" (a PROBLEM that
// begins with ":" follows the name directly), and, for a GIVEN that is not
// absolute, " (looked in START)": the folder it was taken from.
std::string FaultText(std::string_view what, const std::string& given, const std::string& problem,
                      const std::string& start);

class cMessages {
 public:
  // Messages named `name`, written to `out` and `err` (tests give files).
  explicit cMessages(std::string name, int out = 1, int err = 2)
      : name_(std::move(name)), out_(out), err_(err) {}

  // Tells `text` on standard error, after the name: "NAME: text".
  void Say(std::string_view text) const;
  // Writes `line` on standard error as it is, with its line end: the
  // further lines of a message.
  void Tell(std::string_view line) const;
  // Writes `line` on standard output, with its line end.
  void Print(std::string_view line) const;

  const std::string& name() const { return name_; }
  int out_fd() const { return out_; }
  int err_fd() const { return err_; }

 private:
  std::string name_;
  int out_;
  int err_;
};
