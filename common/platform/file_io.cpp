#include "common/platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/platform/path_walk.h"
#include "common/platform/unique_fd.h"

namespace {

void SetFailure(cReadFailure* failure, int err) {
  if (failure == nullptr) return;
  if (err == 0) {
    *failure = {false, std::string(kNotARegularFile)};
  } else {
    *failure = {err == ENOENT, std::strerror(err), false, err};
  }
}

// Opens `path` for reading when it is a regular file, filling `*st`; -1
// otherwise. The path is walked by the link rules of path_walk.h. The file
// is opened without blocking, so that a FIFO without a writer is refused at
// once instead of waiting for one.
int OpenRegular(const std::string& path, struct stat* st, cReadFailure* failure) {
  std::string refusal;
  cFd fd(OpenToRead(path, O_NONBLOCK | O_NOCTTY | O_CLOEXEC, &refusal));
  if (!refusal.empty()) {
    if (failure != nullptr) *failure = {false, std::move(refusal), true};
    return -1;
  }
  int err = 0;
  if (fd.get() < 0 || fstat(fd.get(), st) != 0) {
    err = errno;
  } else if (S_ISDIR(st->st_mode)) {
    err = EISDIR;
  } else if (S_ISREG(st->st_mode)) {
    return fd.Release();
  }
  SetFailure(failure, err);
  return -1;
}

// The rest of the file `fd`, whose size is about `size`.
std::optional<std::string> ReadAll(int fd, size_t size, cReadFailure* failure) {
  std::string bytes;
  bytes.reserve(size);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (errno != EINTR) {
      SetFailure(failure, errno);
      return std::nullopt;
    }
  }
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the file `fd`, whose status was `before` when its reading began,
// is that file still now that `read` bytes of it were read: the same size
// and change times, and as many bytes as that size. A file whose size
// reads 0 makes its bytes as it is read (a file of /proc) and is judged by
// its status alone. A rewrite of the same size shows in the times: Linux
// gives a change after a look at them a time of its own (from 6.13 on).
// False with the reason in `*failure`.
bool ReadUnchanged(int fd, const struct stat& before, size_t read, cReadFailure* failure) {
  struct stat after;
  if (fstat(fd, &after) != 0) {
    SetFailure(failure, errno);
    return false;
  }
  const size_t size = static_cast<size_t>(before.st_size);
  if (after.st_size == before.st_size && SameTime(after.st_mtim, before.st_mtim) &&
      SameTime(after.st_ctim, before.st_ctim) && (size == 0 || read == size)) {
    return true;
  }
  if (failure != nullptr) *failure = {false, "changed while it was read"};
  return false;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, cReadFailure* failure) {
  struct stat st;
  const cFd fd(OpenRegular(path, &st, failure));
  if (fd.get() < 0) return std::nullopt;
  std::optional<std::string> bytes = ReadAll(fd.get(), static_cast<size_t>(st.st_size), failure);
  if (!bytes || !ReadUnchanged(fd.get(), st, bytes->size(), failure)) return std::nullopt;
  return bytes;
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachTextLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

// Mapped rather than read: reading a project of 200 MB into memory of its
// own took 20 to 35 ms on eight threads (60 to 70 ms on two), mapping it
// about 5 ms, and a whole run of QM_PathReduce on it was slower by that.
std::optional<cFileView> cFileView::Open(const std::string& path, cReadFailure* failure) {
  cFileView view;
  view.fd_.Reset(OpenRegular(path, &view.opened_, failure));
  if (!view.fd_.ok()) return std::nullopt;
  const size_t size = static_cast<size_t>(view.opened_.st_size);
  if (std::optional<cGuardedMapping> map = cGuardedMapping::Map(view.fd_.get(), size)) {
    view.map_.emplace(std::move(*map));
    return view;
  }
  std::optional<std::string> bytes = ReadAll(view.fd_.get(), size, failure);
  if (!bytes) return std::nullopt;
  view.copy_ = std::move(*bytes);
  return view;
}

// A fault in the mapping with the file's status unchanged is a page that
// could not be read.
bool cFileView::Unchanged(cReadFailure* failure) const {
  if (!ReadUnchanged(fd_.get(), opened_, bytes().size(), failure)) return false;
  if (!map_ || !map_->faulted()) return true;
  SetFailure(failure, EIO);
  return false;
}
