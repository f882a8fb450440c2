#include "chain/progress_line.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "common/platform/fd_writer.h"

namespace {

// A second on the steady clock, cut short when the line is to go.
bool WaitASecond(std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  woken.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
  return !stop.stop_requested();
}

}  // namespace

cProgressLine::cProgressLine(int fd, bool terminal, cWaitASecond wait)
    : fd_(fd), terminal_(terminal), wait_(wait ? std::move(wait) : WaitASecond) {}

void cProgressLine::Begin(const std::string& line) {
  Done();
  (void)WriteAllBytes(fd_, line + "\n");
  if (!terminal_) return;
  try {
    counter_ = std::jthread([this](std::stop_token stop) { Count(stop); });
  } catch (const std::system_error&) {
    // No thread to count with (a process limit): the step has its line.
  }
}

void cProgressLine::Count(std::stop_token stop) {
  for (int seconds = 1; wait_(stop); ++seconds) {
    if (seconds < 3) continue;
    const std::string shown = "  still at it: " + std::to_string(seconds) + " s";
    (void)WriteAllBytes(fd_, "\r" + shown);
    shown_ = shown.size();
  }
}

void cProgressLine::Done() {
  if (!counter_.joinable()) return;
  counter_.request_stop();
  counter_.join();
  if (shown_ > 0) (void)WriteAllBytes(fd_, "\r" + std::string(shown_, ' ') + "\r");
  shown_ = 0;
}
