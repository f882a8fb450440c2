#include "common/platform/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/platform/unique_fd.h"

namespace {

void SetFailure(cReadFailure* failure, int err) {
  if (failure == nullptr) return;
  if (err == 0) {
    *failure = {false, "not a regular file"};
  } else {
    *failure = {err == ENOENT, std::strerror(err)};
  }
}

// Opens `path` for reading when it is a regular file, filling `*st`; -1
// otherwise. The file is opened without blocking, so that a FIFO without a
// writer is refused at once instead of waiting for one.
int OpenRegular(const std::string& path, struct stat* st, cReadFailure* failure) {
  cFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, cReadFailure* failure) {
  struct stat st;
  const cFd fd(OpenRegular(path, &st, failure));
  if (fd.get() < 0) return std::nullopt;
  return ReadAll(fd.get(), static_cast<size_t>(st.st_size), failure);
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachTextLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::optional<cFileView> cFileView::Open(const std::string& path, cReadFailure* failure) {
  struct stat st;
  const cFd fd(OpenRegular(path, &st, failure));
  if (fd.get() < 0) return std::nullopt;
  cFileView view;
  const size_t size = static_cast<size_t>(st.st_size);
  if (size > 0) {
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
    if (map != MAP_FAILED) {
      view.map_ = map;
      view.map_size_ = size;
      view.bytes_ = std::string_view(static_cast<const char*>(map), size);
      return view;
    }
  }
  std::optional<std::string> bytes = ReadAll(fd.get(), size, failure);
  if (!bytes) return std::nullopt;
  view.copy_ = std::move(*bytes);
  view.bytes_ = view.copy_;
  return view;
}

cFileView::cFileView(cFileView&& other) noexcept
    : map_(other.map_), map_size_(other.map_size_), copy_(std::move(other.copy_)) {
  bytes_ = map_ ? other.bytes_ : std::string_view(copy_);
  other.map_ = nullptr;
  other.map_size_ = 0;
  other.bytes_ = {};
}

cFileView::~cFileView() {
  if (map_) munmap(map_, map_size_);
}

int WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}
