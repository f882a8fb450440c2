/*
 * Writes to a file descriptor either directly, going on after short and interrupted writes, or
 * through a buffered stream whose Drain writes out each full megabyte and starts its write-back,
 * keeping the first error number for WriteThrough.
 */
#include "common/platform/fd_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>
#include <vector>

int WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // An interrupted call wrote nothing, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

namespace {

constexpr size_t kWriteBufferSize = 1 << 20;

// A stream buffer that writes into a file descriptor through a large
// buffer and keeps the reason of the first failed write.
class cFdWriteBuf : public std::streambuf {
 public:
  explicit cFdWriteBuf(int fd) : fd_(fd), buffer_(kWriteBufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    // A flush request (eof) only drains; any other character goes into the emptied buffer.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const size_t size = static_cast<size_t>(pptr() - pbase());
    if (const int err = WriteAllBytes(fd_, std::string_view(pbase(), size))) {
      error_ = err;
      return false;
    }
    // Starts write-back of the drained bytes, placed at written_, without waiting for the disk.
    sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
    written_ += size;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

  int fd_;
  size_t written_ = 0;
  std::vector<char> buffer_;
  int error_ = 0;
};

}  // namespace

bool WriteThrough(int fd, const std::function<bool(std::ostream&)>& write, int* reason) {
  cFdWriteBuf buffer(fd);
  std::ostream out(&buffer);
  const bool written = write(out);
  // The flush drains the last partial buffer through sync; a failed drain sets badbit, so good()
  // turns false.
  out.flush();
  *reason = buffer.error();
  return written && out.good();
}
