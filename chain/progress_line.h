#pragma once
// Tells that a step that can take long begins: its line on standard error
// and, on a terminal, a line below it that from the step's third second on
// says how long it has gone on ("  still at it: N s", rewritten in place
// each second) and is wiped when the step is done. In a file or a pipe the
// step gets its one line.

#include <functional>
#include <stop_token>
#include <string>
#include <thread>

class cProgressLine {
 public:
  // Waits a second; false, at once, when `stop` asks the line to go.
  using cWaitASecond = std::function<bool(std::stop_token stop)>;

  // A line on `fd`, which counts seconds only when `terminal`; tests give
  // their own `wait`.
  cProgressLine(int fd, bool terminal, cWaitASecond wait = nullptr);
  cProgressLine(const cProgressLine&) = delete;
  cProgressLine& operator=(const cProgressLine&) = delete;
  ~cProgressLine() { Done(); }

  // Writes `line` with its line end; the seconds count from now.
  void Begin(const std::string& line);
  // Ends the count and wipes its line.
  void Done();

 private:
  void Count(std::stop_token stop);

  int fd_;
  bool terminal_;
  cWaitASecond wait_;
  std::jthread counter_;
  size_t shown_ = 0;  // the length of the count's line on the terminal
};
