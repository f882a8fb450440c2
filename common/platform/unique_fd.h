/*
 * A move hands the descriptor on and sets the source to -1, so only its last holder closes it.
 */
#pragma once
// An open file descriptor with one owner, closed when the owner goes.

#include <unistd.h>

#include <utility>

class cFd {
 public:
  cFd() = default;
  explicit cFd(int fd) : fd_(fd) {}
  cFd(cFd&& other) noexcept : fd_(other.Release()) {}
  cFd& operator=(cFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  cFd(const cFd&) = delete;
  cFd& operator=(const cFd&) = delete;
  ~cFd() { Reset(-1); }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  // Any negative value counts as empty: Reset closes nothing for it.
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};
