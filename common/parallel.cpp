#include "common/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/platform/memory_use.h"

namespace {

constexpr size_t kMaxWorkers = 8;
constexpr size_t kPiecesPerWorker = 4;
constexpr size_t kReaderBytes = 1 << 20;

// The worker count a cWorkerCountForTests sets; 0 while none lives, and how
// many more threads may start while it lives. The only state of this module
// besides `working`, set by tests alone.
std::atomic<size_t> forced_workers{0};
std::atomic<size_t> startable_threads{cWorkerCountForTests::kAnyThreads};

// True on a thread while it runs the work of ParallelFor or MakeInOrder: a
// call made from that work runs on the thread itself, so nested calls never
// start threads beyond WorkerCount().
thread_local bool working = false;

// Marks the current thread as working while it lives.
class cWorking {
 public:
  cWorking() : was_(std::exchange(working, true)) {}
  ~cWorking() { working = was_; }
  cWorking(const cWorking&) = delete;
  cWorking& operator=(const cWorking&) = delete;

 private:
  bool was_;
};

// Whether a cWorkerCountForTests lets one more thread start.
bool MayStartThread() {
  size_t left = startable_threads.load();
  while (left != cWorkerCountForTests::kAnyThreads) {
    if (left == 0) return false;
    if (startable_threads.compare_exchange_weak(left, left - 1)) return true;
  }
  return true;
}

// Starts up to `count` threads running `work` into `threads`: as many as the
// system lets start. A thread that cannot start (a process limit) is no
// failure: the work runs on those that did, and on the caller.
void StartThreads(size_t count, const std::function<void()>& work,
                  std::vector<std::jthread>& threads) {
  threads.reserve(count);
  for (size_t i = 0; i < count && MayStartThread(); ++i) {
    try {
      threads.emplace_back([&work] {
        const cWorking mark;
        work();
        cMemoryUse::Settle();  // the thread's last changes to the memory count
      });
    } catch (const std::system_error&) {
      return;
    }
  }
}

// The CPUs in the calling thread's affinity mask, which threads it starts
// inherit.
size_t CpusAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::thread::hardware_concurrency();
  return static_cast<size_t>(CPU_COUNT(&set));
}

// The first exception thrown by any thread, kept to rethrow on the caller's.
class cFirstError {
 public:
  void Keep(std::exception_ptr e) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_) error_ = e;
  }
  void RethrowIfAny() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
};

}  // namespace

// One system call, no file read: small lists (one net page's rows) ask for
// the count thousands of times per run.
size_t WorkerCount() {
  if (const size_t forced = forced_workers.load()) return forced;
  return std::clamp<size_t>(CpusAllowed(), 1, kMaxWorkers);
}

cWorkerCountForTests::cWorkerCountForTests(size_t n, size_t startable)
    : previous_(forced_workers.exchange(std::max<size_t>(n, 1))),
      previous_startable_(startable_threads.exchange(startable)) {}

cWorkerCountForTests::~cWorkerCountForTests() {
  forced_workers.store(previous_);
  startable_threads.store(previous_startable_);
}

size_t PieceCount(size_t work, size_t min_per_piece) {
  const size_t wanted = work / std::max<size_t>(min_per_piece, 1);
  return std::clamp<size_t>(wanted, 1, WorkerCount() * kPiecesPerWorker);
}

cRange PieceRange(size_t n, size_t pieces, size_t piece) {
  return {n * piece / pieces, n * (piece + 1) / pieces};
}

void ParallelForRanges(size_t n, size_t min_per_piece, const std::function<void(cRange)>& task) {
  const size_t pieces = PieceCount(n, min_per_piece);
  ParallelFor(pieces, [&](size_t p) { task(PieceRange(n, pieces, p)); });
}

size_t ReaderCount(size_t bytes) {
  return std::min(WorkerCount(), PieceCount(bytes, kReaderBytes));
}

void ParallelFor(size_t n, const std::function<void(size_t)>& task) {
  const size_t threads = working ? 1 : std::min(n, WorkerCount());
  if (threads <= 1) {
    for (size_t i = 0; i < n; ++i) task(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  cFirstError error;
  const std::function<void()> work = [&] {
    for (size_t i = next++; i < n && !failed; i = next++) {
      try {
        task(i);
      } catch (...) {
        error.Keep(std::current_exception());
        failed = true;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;  // joined when the block ends
    StartThreads(threads - 1, work, helpers);
    const cWorking mark;
    work();  // the calling thread is one of the workers
  }
  error.RethrowIfAny();
}

namespace {

// The pieces between the threads that make them and the one that takes
// them: a ring of slots, piece i in slot i % size. A piece is made only once
// the piece that used its slot before has been taken.
class cPieceRing {
 public:
  explicit cPieceRing(size_t n, size_t size) : n_(n), slots_(size) {}

  // The next piece to make, or n once all are handed out or work stopped.
  size_t NextToMake() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || made_ == n_ || made_ < taken_ + slots_.size(); });
    return stopped_ || made_ == n_ ? n_ : made_++;
  }
  // The emptied text of piece i's slot, to fill.
  std::string TakeRoom(size_t i) {
    std::string text = std::move(slots_[i % slots_.size()].text);
    text.clear();
    return text;
  }
  void Made(size_t i, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    cSlot& slot = slots_[i % slots_.size()];
    slot.text = std::move(text);
    slot.ready = true;
    changed_.notify_all();
  }
  // Waits for piece `taken_`; null when work stopped.
  const std::string* WaitNext() {
    std::unique_lock<std::mutex> lock(mutex_);
    cSlot& slot = slots_[taken_ % slots_.size()];
    changed_.wait(lock, [&] { return stopped_ || slot.ready; });
    return stopped_ ? nullptr : &slot.text;
  }
  void Taken() {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[taken_ % slots_.size()].ready = false;
    ++taken_;
    changed_.notify_all();
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  struct cSlot {
    std::string text;
    bool ready = false;
  };
  const size_t n_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<cSlot> slots_;
  size_t made_ = 0;
  size_t taken_ = 0;
  bool stopped_ = false;
};

// MakeInOrder on the calling thread alone.
void MakeAndTake(size_t n, const std::function<void(size_t, std::string&)>& make,
                 const std::function<void(const std::string&)>& take) {
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    text.clear();
    make(i, text);
    take(text);
  }
}

}  // namespace

void MakeInOrder(size_t n, const std::function<void(size_t, std::string&)>& make,
                 const std::function<void(const std::string&)>& take) {
  if (working || n == 0) return MakeAndTake(n, make, take);
  // The calling thread takes the pieces, the others make them.
  const size_t makers = std::min(n, WorkerCount()) - 1;
  cPieceRing ring(n, std::max<size_t>(makers, 1) * 2);
  cFirstError error;
  const std::function<void()> work = [&] {
    try {
      for (size_t i = ring.NextToMake(); i < n; i = ring.NextToMake()) {
        std::string text = ring.TakeRoom(i);
        make(i, text);
        ring.Made(i, std::move(text));
      }
    } catch (...) {
      error.Keep(std::current_exception());
      ring.Stop();
    }
  };
  {
    std::vector<std::jthread> threads;  // joined when the block ends
    StartThreads(makers, work, threads);
    if (threads.empty()) return MakeAndTake(n, make, take);
    const cWorking mark;  // a take that calls ParallelFor runs it on this thread
    try {
      for (size_t i = 0; i < n; ++i) {
        const std::string* text = ring.WaitNext();
        if (text == nullptr) break;
        take(*text);
        ring.Taken();
      }
    } catch (...) {
      error.Keep(std::current_exception());
      ring.Stop();
    }
  }
  error.RethrowIfAny();
}
