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

#include "common/platform/user_name.h"

std::string cWalkFailure::Text(const std::string& path) const {
  return refusal.empty() ? PathError(path, err) : refusal;
}

std::string PathError(const std::string& path, int err) { return path + ": " + std::strerror(err); }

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

bool OnProc(int folder) {
  struct statfs fs;
  return fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Why the symbolic link `text` (its status `link`) in `folder` must not be
// followed; empty when it may. In a folder whose group or others may write
// (which the group bits also show for a named user or group of its ACL),
// only a link of the process's own user, of the folder's owner or of root
// is followed, so that no other member of a team's folder can point a read
// or a write at a file of their choice. The kernel's protected-links rule
// does so only in sticky folders that everyone may write, and only where
// the system sets it.
std::string OthersLinkRefusal(const std::string& text, int folder, const struct stat& link) {
  struct stat dir;
  if (fstat(folder, &dir) != 0) return "";
  const uid_t owner = link.st_uid;
  const bool shared = (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (!shared || owner == geteuid() || owner == dir.st_uid || owner == 0) return "";
  return "the link " + text + " in the shared folder " + FolderOf(text) +
         " belongs to another user (" + UserName(owner) + "): not followed";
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

enum class cWalkFor { kWriteFile, kWriteFolder, kRead };

// The walk of FindWritePlace, FindWriteFolder and the reads: each part is
// opened in the folder before it without following it, and a link is read
// and its parts walked in its place, after the rules allowed it.
class cWalk {
 public:
  cWalk(const std::string& given, cWalkFor purpose) : given_(given), for_(purpose) {}

  std::optional<cHeldPlace> Run(cWalkFailure* failure) {
    if (given_.empty() && for_ == cWalkFor::kRead) {
      Fail(ENOENT, failure);  // as the system's open() says
      return std::nullopt;
    }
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
      if (done_) return cHeldPlace{std::move(folder_), FolderOf(part.text), std::move(name_)};
    }
    if (!folder_.ok()) {
      Fail(errno, failure);
      return std::nullopt;
    }
    return cHeldPlace{std::move(folder_), given_, "."};
  }

  // Why a link was refused, without the path; empty when none was.
  const std::string& reason() const { return reason_; }
  // Whether the place's name is the rest of the path after a link in
  // /proc, for the kernel to resolve (reads only).
  bool kernel_resolves() const { return kernel_resolves_; }

 private:
  // Walks one part; false with `*failure` set when the walk ends there.
  bool Step(const cPart& part, cWalkFailure* failure) {
    const bool last = for_ != cWalkFor::kWriteFolder && stack_.empty();
    cFd opened(openat(folder_.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!opened.ok() || fstat(opened.get(), &st) != 0) {
      if (last && errno == ENOENT) return Finish(part.name);  // a new file
      return Fail(errno, failure);
    }
    if (S_ISLNK(st.st_mode)) return Follow(part, opened.get(), st, failure);
    if (last) return Finish(part.name);
    if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR, failure);
    folder_ = std::move(opened);
    return true;
  }

  bool Follow(const cPart& part, int link, const struct stat& st, cWalkFailure* failure) {
    constexpr int kMaxLinks = 40;  // as the system's own path lookup
    if (++links_ > kMaxLinks) return Fail(ELOOP, failure);
    if (OnProc(folder_.get())) return IntoProc(part, failure);
    reason_ = OthersLinkRefusal(part.text, folder_.get(), st);
    if (!reason_.empty()) return Refuse(failure);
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

  // A link in /proc is an open descriptor's name: its text names no file of
  // its own, or another one than the descriptor's (" (deleted)"). A write
  // through it is refused; a read leaves the rest of the path, this link
  // first, to the kernel, which follows such a link to the descriptor's file.
  bool IntoProc(const cPart& part, cWalkFailure* failure) {
    if (for_ != cWalkFor::kRead) {
      reason_ = "an open descriptor's name, not a file of its own: name the file itself";
      return Refuse(failure);
    }
    std::string rest = part.name;
    for (; !stack_.empty(); stack_.pop_back()) rest += "/" + stack_.back().name;
    kernel_resolves_ = true;
    return Finish(std::move(rest));
  }

  bool Finish(std::string name) {
    name_ = std::move(name);
    done_ = true;
    return true;
  }

  bool Refuse(cWalkFailure* failure) const {
    failure->refusal = given_ + ": " + reason_;
    return false;
  }

  static bool Fail(int err, cWalkFailure* failure) {
    failure->err = err;
    return false;
  }

  const std::string& given_;
  const cWalkFor for_;
  cFd folder_;
  std::vector<cPart> stack_;  // the parts still to walk, the next on top
  int links_ = 0;
  bool done_ = false;
  std::string name_;  // the last part's name, once done
  std::string reason_;
  bool kernel_resolves_ = false;
};

}  // namespace

std::optional<cHeldPlace> FindWritePlace(const std::string& path, cWalkFailure* failure) {
  return cWalk(path, cWalkFor::kWriteFile).Run(failure);
}

std::optional<cHeldPlace> FindWriteFolder(const std::string& path, cWalkFailure* failure) {
  return cWalk(path, cWalkFor::kWriteFolder).Run(failure);
}

// Every link on the way was followed by the walk; one swapped in at the
// last part since is not, but past a link in /proc the kernel resolves the
// rest.
int OpenToRead(const std::string& path, int flags, std::string* refusal) {
  cWalk walk(path, cWalkFor::kRead);
  cWalkFailure failure;
  const std::optional<cHeldPlace> place = walk.Run(&failure);
  if (!place) {
    *refusal = walk.reason();
    errno = refusal->empty() ? failure.err : EACCES;
    return -1;
  }
  const int follow = walk.kernel_resolves() ? 0 : O_NOFOLLOW;
  return openat(place->folder.get(), place->name.c_str(), O_RDONLY | follow | flags);
}

std::string ReadRefusal(const std::string& path) {
  cWalk walk(path, cWalkFor::kRead);
  cWalkFailure failure;
  walk.Run(&failure);
  return walk.reason();
}
