#pragma once
// Running independent pieces of work on several threads. Loading and saving
// large projects cut their sections into pieces that parse or format apart;
// the callers keep the pieces' order, so the result is the same bytes and the
// same lists as one thread would make.

#include <cstddef>
#include <functional>
#include <string>

// The number of CPUs the process may run on (its CPU affinity mask, so
// `taskset` and container limits count), at least 1 and at most 8; or the
// count a cWorkerCountForTests in force sets.
size_t WorkerCount();

// Test seam: while it lives, WorkerCount() is `n` (any n >= 1) on every
// thread, so that tests run the threaded readers and writers on one thread
// or on many whatever the machine; and only `startable` more threads start,
// the others failing as under a process limit. For tests only: one at a
// time, made and dropped while no work runs on other threads.
class cWorkerCountForTests {
 public:
  static constexpr size_t kAnyThreads = static_cast<size_t>(-1);

  explicit cWorkerCountForTests(size_t n, size_t startable = kAnyThreads);
  ~cWorkerCountForTests();
  cWorkerCountForTests(const cWorkerCountForTests&) = delete;
  cWorkerCountForTests& operator=(const cWorkerCountForTests&) = delete;

 private:
  size_t previous_;
  size_t previous_startable_;
};

// How many pieces to cut `work` units of work into: one per
// `min_per_piece` units, at least 1 and at most four per worker.
size_t PieceCount(size_t work, size_t min_per_piece);

// The items [begin, end) of piece `piece` when `n` items are cut into
// `pieces` consecutive ranges of about equal size.
struct cRange {
  size_t begin;
  size_t end;
};
cRange PieceRange(size_t n, size_t pieces, size_t piece);

// Cuts [0, n) into PieceCount(n, min_per_piece) ranges and calls
// task(range) for each, as ParallelFor.
void ParallelForRanges(size_t n, size_t min_per_piece, const std::function<void(cRange)>& task);

// How many threads read `bytes` of text: one per MiB, at most one per
// worker.
size_t ReaderCount(size_t bytes);

// Calls task(i) for every i in [0, n), on up to WorkerCount() threads (the
// calling one among them), and returns when all calls have returned. Tasks
// must not touch each other's data. A thread that cannot start (a process
// limit) leaves its share to the others; a call made from a task runs on
// the task's thread, so the process never runs more than WorkerCount()
// threads. When calls throw, the first exception is rethrown here once
// every thread has stopped.
void ParallelFor(size_t n, const std::function<void(size_t)>& task);

// Makes the texts of pieces 0..n-1 with make(i, text) on worker threads and
// hands each to take(text) on the calling thread, in piece order, so that
// with the caller at most WorkerCount() threads run. `text` arrives empty.
// Only a few pieces per worker are held at once, so memory stays bounded
// however large the whole is. Threads and exceptions as ParallelFor.
void MakeInOrder(size_t n, const std::function<void(size_t, std::string&)>& make,
                 const std::function<void(const std::string&)>& take);
