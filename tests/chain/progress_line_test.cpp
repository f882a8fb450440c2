#include "chain/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "common/platform/unique_fd.h"
#include "tests/common/temp_folder.h"

namespace {

// A clock that the test moves: each Tick() lets one wait of the line end
// as a second gone by; a stop ends a wait at once.
class cTestClock {
 public:
  cProgressLine::cWaitASecond Wait() {
    return [this](std::stop_token stop) {
      std::unique_lock lock(mutex_);
      ++waiting_;
      woken_.notify_all();
      woken_.wait(lock, stop, [this] { return ticks_ > 0; });
      --waiting_;
      if (stop.stop_requested()) return false;
      --ticks_;
      return true;
    };
  }
  // Lets one second go by, and waits until the line waits for the next.
  void Tick() {
    std::unique_lock lock(mutex_);
    ++ticks_;
    woken_.notify_all();
    woken_.wait(lock, [this] { return ticks_ == 0 && waiting_ > 0; });
  }
  // Waits until the line waits for its first second.
  void AwaitWaiting() {
    std::unique_lock lock(mutex_);
    woken_.wait(lock, [this] { return waiting_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any woken_;
  int ticks_ = 0;
  int waiting_ = 0;
};

using ProgressLineTest = TempFolderTest;

TEST_F(ProgressLineTest, OnATerminalItCountsFromTheThirdSecondAndWipesItsLine) {
  const cFd out(open(Path("err").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600));
  cTestClock clock;
  cProgressLine line(out.get(), true, clock.Wait());
  line.Begin("chain.sh: removing the old results (3 files)");
  clock.AwaitWaiting();
  clock.Tick();
  clock.Tick();
  EXPECT_EQ(ReadFile("err"), "chain.sh: removing the old results (3 files)\n");
  clock.Tick();
  clock.Tick();
  EXPECT_EQ(ReadFile("err"),
            "chain.sh: removing the old results (3 files)\n"
            "\r  still at it: 3 s\r  still at it: 4 s");
  line.Done();
  EXPECT_EQ(ReadFile("err"),
            "chain.sh: removing the old results (3 files)\n"
            "\r  still at it: 3 s\r  still at it: 4 s\r" +
                std::string(18, ' ') + "\r");
  line.Begin("chain.sh: next");
  line.Done();
  EXPECT_TRUE(ReadFile("err").ends_with("\rchain.sh: next\n")) << "a quick step leaves its line";
}

TEST_F(ProgressLineTest, ElsewhereAStepHasItsOneLine) {
  const cFd out(open(Path("err").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600));
  bool waited = false;
  cProgressLine line(out.get(), false, [&](std::stop_token) { return waited = true; });
  line.Begin("chain.sh: putting the new results into out");
  line.Done();
  EXPECT_EQ(ReadFile("err"), "chain.sh: putting the new results into out\n");
  EXPECT_FALSE(waited);
}

}  // namespace
