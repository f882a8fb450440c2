#include "common/platform/file_io.h"

#include <fcntl.h>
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
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool has_feed = end != std::string_view::npos;
    if (!has_feed) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (has_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

namespace {

std::string Describe(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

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
                         const std::function<bool(std::ostream&)>& write,
                         std::string* error) {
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
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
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
