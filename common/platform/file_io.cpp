#include "common/platform/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

std::optional<std::string> ReadFileBytes(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachTextLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::optional<cFileView> cFileView::Open(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  cFileView view;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return std::nullopt;
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (map != MAP_FAILED) {
      view.map_ = map;
      view.map_size_ = size;
      view.bytes_ = std::string_view(static_cast<const char*>(map), size);
      return view;
    }
  }
  std::optional<std::string> bytes = ReadFileBytes(path);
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

namespace {

constexpr size_t kWriteBufferSize = 1 << 20;

std::string Describe(const std::string& path, int err) { return path + ": " + std::strerror(err); }

// The new file gets the permissions of the file it replaces, as writing into
// that file would have kept them; a file that did not exist gets those an
// ordinary create would give it.
void ApplyMode(int fd, const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    fchmod(fd, st.st_mode & 07777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

// The file that writing to `path` would change: a symbolic link is followed,
// so that the link stays and its target receives the new bytes.
std::string WriteTarget(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

}  // namespace

bool WriteFileAtomically(const std::string& path_given,
                         const std::function<bool(std::ostream&)>& write, std::string* error) {
  if (path_given.empty()) {
    *error = "(empty path): no file named";
    return false;
  }
  const std::string path = WriteTarget(path_given);
  // Renaming would replace a file that may not be written, so such a file
  // fails as opening it for writing would.
  if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
    *error = Describe(path_given, errno);
    return false;
  }
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = Describe(path_given, errno);
    return false;
  }
  ApplyMode(fd, path);
  close(fd);
  bool ok;
  {
    // A large buffer: large files then take few system calls.
    std::vector<char> buffer(kWriteBufferSize);
    std::ofstream out;
    out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.open(temp, std::ios::binary | std::ios::trunc);
    ok = out && write(out);
    out.flush();
    ok = ok && out.good();
  }
  if (!ok) {
    *error = path_given + ": write failed";
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = Describe(path_given, errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}
