#include "common/platform/path_walk.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

std::string cWriteFailure::Text(const std::string& path) const {
  if (!refusal.empty()) return refusal;
  return path + ": " + std::strerror(err);
}

namespace {

// The folder of `path` as messages name it, "." for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A part of a path still to be walked, with the path up to and including it
// as messages name it.
struct cPart {
  std::string name;
  std::string text;
};

// Adds the parts of `path` to `stack` so that the first is on top; `lead`
// comes before each part's text. Empty and "." parts are skipped, but for a
// path that ends in a folder ("dir/", "."), which ends with the part ".".
void PushParts(const std::string& path, const std::string& lead, std::vector<cPart>* stack) {
  std::vector<cPart> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    const bool at_end = end == path.size();
    if ((name.empty() || name == ".") && at_end) {
      parts.push_back({".", lead + path});
    } else if (!name.empty() && name != ".") {
      parts.push_back({std::move(name), lead + path.substr(0, end)});
    }
    start = end + 1;
  }
  stack->insert(stack->end(), parts.rbegin(), parts.rend());
}

cFd OpenFolder(int at, const char* name) {
  return cFd(openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Why the symbolic link `link` (its status `st`, its text `text`) in
// `folder` must not be followed for a write to `given`; empty when it may.
// A link in /proc is an open descriptor's name: its text names no file of
// its own, or another one than the descriptor's (" (deleted)"). In a sticky
// folder that everyone may write, only a link of the process's own or of
// the folder's owner is followed, as the kernel's protected-links rule does,
// so that no other user's link there can point a write at a file of their
// choice.
std::string LinkRefusal(const std::string& given, const std::string& text, int folder,
                        const struct stat& st) {
  struct statfs fs;
  if (fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
    return given + ": an open descriptor's name, not a file of its own: name the file itself";
  }
  struct stat dir;
  if (fstat(folder, &dir) != 0) return "";
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  if (!shared || st.st_uid == geteuid() || st.st_uid == dir.st_uid) return "";
  return given + ": the link " + text + " in the shared folder " + FolderOf(text) +
         " belongs to another user: not followed";
}

// The text of the link opened as `link` (O_PATH, O_NOFOLLOW); nothing, with
// errno set, when it cannot be read.
std::optional<std::string> LinkText(int link) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = readlinkat(link, "", text.data(), text.size());
  if (n < 0) return std::nullopt;
  if (n == 0 || static_cast<size_t>(n) >= text.size()) {
    errno = n == 0 ? ENOENT : ENAMETOOLONG;
    return std::nullopt;
  }
  text.resize(static_cast<size_t>(n));
  return text;
}

// The walk of FindWritePlace and FindWriteFolder: each part is opened
// in the folder before it without following it, and a link is read and its
// parts walked in its place, after the rules allowed it.
class cWalk {
 public:
  cWalk(const std::string& given, bool last_is_file) : given_(given), last_is_file_(last_is_file) {}

  std::optional<cWritePlace> Run(cWriteFailure* failure) {
    if (given_.empty()) {
      failure->refusal = "(empty path): no file named";
      return std::nullopt;
    }
    folder_ = OpenFolder(AT_FDCWD, given_[0] == '/' ? "/" : ".");
    PushParts(given_, "", &stack_);
    while (folder_.ok() && !stack_.empty()) {
      cPart part = std::move(stack_.back());
      stack_.pop_back();
      if (!Step(part, failure)) return std::nullopt;
      if (done_) return cWritePlace{std::move(folder_), FolderOf(part.text), part.name};
    }
    if (!folder_.ok()) {
      Fail(errno, failure);
      return std::nullopt;
    }
    return cWritePlace{std::move(folder_), given_, "."};
  }

 private:
  // Walks one part; false with `*failure` set when the walk ends there.
  bool Step(const cPart& part, cWriteFailure* failure) {
    const bool last = last_is_file_ && stack_.empty();
    cFd opened(openat(folder_.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!opened.ok() || fstat(opened.get(), &st) != 0) {
      done_ = last && errno == ENOENT;  // a new file
      return done_ || Fail(errno, failure);
    }
    if (S_ISLNK(st.st_mode)) return Follow(part, opened.get(), st, failure);
    if (last) {
      done_ = true;
    } else if (!S_ISDIR(st.st_mode)) {
      return Fail(ENOTDIR, failure);
    } else {
      folder_ = std::move(opened);
    }
    return true;
  }

  bool Follow(const cPart& part, int link, const struct stat& st, cWriteFailure* failure) {
    constexpr int kMaxLinks = 40;  // as the system's own path lookup
    if (++links_ > kMaxLinks) return Fail(ELOOP, failure);
    failure->refusal = LinkRefusal(given_, part.text, folder_.get(), st);
    if (!failure->refusal.empty()) return false;
    std::optional<std::string> target = LinkText(link);
    if (!target) return Fail(errno, failure);
    if (target->front() == '/') {
      folder_ = OpenFolder(AT_FDCWD, "/");
      PushParts(*target, "", &stack_);
    } else {
      PushParts(*target, part.text.substr(0, part.text.rfind('/') + 1), &stack_);
    }
    return true;
  }

  static bool Fail(int err, cWriteFailure* failure) {
    failure->err = err;
    return false;
  }

  const std::string& given_;
  const bool last_is_file_;
  cFd folder_;
  std::vector<cPart> stack_;  // the parts still to walk, the next on top
  int links_ = 0;
  bool done_ = false;
};

}  // namespace

std::optional<cWritePlace> FindWritePlace(const std::string& path, cWriteFailure* failure) {
  return cWalk(path, true).Run(failure);
}

std::optional<cWritePlace> FindWriteFolder(const std::string& path, cWriteFailure* failure) {
  return cWalk(path, false).Run(failure);
}
