#include "common/platform/path_walk.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

std::string cWalkFailure::Text(const std::string& given) const {
  if (!refused()) return PathError(given, err);
  return (given.empty() ? "(empty path)" : given) + ": " + reason;
}

std::string PathError(const std::string& path, int err) { return path + ": " + std::strerror(err); }

namespace {

constexpr int kMaxLinks = 40;  // as the system's own path lookup

// A part of a path still to be walked.
struct cPart {
  std::string name;
  std::string text;  // the path up to and including it, as messages name it
  int link = -1;     // the link whose target it is part of (cWalker::links_), or -1
};

// Adds the parts of `path` to `stack` so that the first is on top; `lead`
// comes before each part's text. Empty and "." parts are skipped, but with
// `end_dot` a path that ends in a folder ("dir/", ".") ends with the part
// ".".
void PushParts(const std::string& path, const std::string& lead, int link, bool end_dot,
               std::vector<cPart>* stack) {
  std::vector<cPart> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    if (name.empty() || name == ".") {
      if (end_dot && end == path.size()) parts.push_back({".", lead + path, link});
    } else {
      parts.push_back({std::move(name), lead + path.substr(0, end), link});
    }
    start = end + 1;
  }
  stack->insert(stack->end(), parts.rbegin(), parts.rend());
}

bool OnProc(int folder) {
  struct statfs fs;
  return fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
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

// What the walk's last part is to be.
enum class cGoal { kFile, kFolder, kRead };
// What a folder walk does at a missing part of the path itself.
enum class cAtMissing { kFail, kStop, kMake };

// A folder that the walk entered and may go back to by "..".
struct cEntered {
  struct stat st;
  bool held = true;
  std::string text;                             // as messages name it
  std::shared_ptr<const cUnheldFolder> unheld;  // when not held: where that began
};

// The one walk of every path: each part is opened in the folder before it
// without following it; a folder is entered (by its descriptor) with its
// held state, and a link is judged and its parts walked in its place. The
// parts still to walk are a stack, so links nest without recursion.
class cWalker {
 public:
  cWalker(const std::string& given, cGoal goal, cAtMissing missing, bool own_in_sticky)
      : given_(given), goal_(goal), missing_(missing), own_in_sticky_(own_in_sticky) {}

  // Starts in the working folder, or at `/` for an absolute path.
  bool Start() {
    if (given_.empty() && goal_ == cGoal::kRead) return Fail(cKind::kMissing, "", ENOENT);
    if (given_.empty()) return Refuse(cKind::kEmptyPath, "", ENOENT, "no file named");
    const bool absolute = given_[0] == '/';
    if (!Restart(absolute ? "/" : ".", absolute ? "/" : ".")) return false;
    PushParts(given_, "", -1, goal_ != cGoal::kFolder, &stack_);
    return true;
  }

  // Starts where the walk `from` stopped, with its held state.
  bool StartAt(const cFolderWalk& from) {
    folder_.Reset(fcntl(from.place.folder.get(), F_DUPFD_CLOEXEC, 0));
    cEntered here;
    if (!folder_.ok() || fstat(folder_.get(), &here.st) != 0) {
      return Fail(cKind::kSystem, from.place.folder_path, errno);
    }
    here.held = from.held;
    here.text = from.place.folder_path;
    if (!from.held) here.unheld = std::make_shared<const cUnheldFolder>(from.unheld);
    entered_.assign(1, std::move(here));
    const std::string& folder = from.place.folder_path;
    const std::string lead = folder == "." ? "" : folder == "/" ? folder : folder + "/";
    PushParts(from.rest, lead, -1, false, &stack_);
    return true;
  }

  // Walks the parts; false with failure() set when the walk ends short.
  bool Run() {
    while (!finished_ && rest_.empty() && !stack_.empty()) {
      cPart part = std::move(stack_.back());
      stack_.pop_back();
      if (!Step(part)) return false;
    }
    return true;
  }

  const cWalkFailure& failure() const { return failure_; }
  cWalkFailure TakeFailure() {
    failure_.made = std::move(made_);
    return std::move(failure_);
  }
  // The place reached; for a folder walk that entered every part, the
  // folder is named `folder_path`.
  cHeldPlace TakePlace(const std::string& folder_path) {
    if (!finished_) return cHeldPlace{std::move(folder_), folder_path, "."};
    return cHeldPlace{std::move(folder_), std::move(place_folder_), std::move(name_)};
  }
  cFolderWalk TakeFolderWalk(const std::string& folder_path) {
    cFolderWalk walk;
    const cEntered& here = entered_.back();
    walk.held = here.held;
    if (here.unheld) walk.unheld = *here.unheld;
    walk.rest = std::move(rest_);
    walk.place = TakePlace(walk.rest.empty() ? folder_path : here.text);
    walk.made = std::move(made_);
    return walk;
  }
  // Whether the place's name is a link in /proc, for the kernel to resolve
  // when it is opened (reads only).
  bool kernel_resolves() const { return kernel_resolves_; }

 private:
  using cKind = cWalkFailure::cKind;

  // Starts again at the held folder `name` ("/" or "."), named `text`.
  bool Restart(const char* name, const std::string& text) {
    folder_.Reset(openat(AT_FDCWD, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    cEntered start;
    if (!folder_.ok() || fstat(folder_.get(), &start.st) != 0) {
      return Fail(cKind::kSystem, text, errno);
    }
    start.text = text;
    entered_.assign(1, std::move(start));
    return true;
  }

  // Walks one part; false with failure_ set when the walk ends there.
  bool Step(const cPart& part) {
    if (part.name == "..") return Up(part);
    cFd opened(openat(folder_.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!opened.ok() || fstat(opened.get(), &st) != 0) return LookupFailed(part, errno);
    return Judge(part, std::move(opened), st);
  }

  // Takes what `part` names now, `opened` of status `st`.
  bool Judge(const cPart& part, cFd opened, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return Follow(part, opened.get(), st);
    if (goal_ != cGoal::kFolder && stack_.empty()) return Finish(part);
    if (!S_ISDIR(st.st_mode)) return Fail(cKind::kNotAFolder, part.text, ENOTDIR);
    return Enter(part, std::move(opened), st);
  }

  bool LookupFailed(const cPart& part, int err) {
    if (err == ENOENT) return Missing(part);
    if (err == EACCES) {  // the folder may not be searched: a part follows it
      Fail(cKind::kCannotEnter, entered_.back().text, err);
      failure_.at_end = false;
      return false;
    }
    const bool makes = goal_ == cGoal::kFolder && missing_ != cAtMissing::kFail;
    if (err == ENAMETOOLONG && makes && part.link < 0) {
      return Fail(cKind::kCannotMake, part.text, err);  // no such name exists
    }
    return Fail(cKind::kSystem, part.text, err);
  }

  bool Missing(const cPart& part) {
    const bool last = stack_.empty();
    if (goal_ == cGoal::kFile && last) return Finish(part);  // a new file
    if (goal_ != cGoal::kFolder) return Fail(cKind::kMissing, part.text, ENOENT);
    if (part.link >= 0) {
      const cLink& link = links_[static_cast<size_t>(part.link)];
      Fail(cKind::kLinkToNothing, link.text, ENOENT);
      failure_.at_end = link.last;
      return false;
    }
    if (missing_ == cAtMissing::kMake) return Make(part);
    if (missing_ == cAtMissing::kFail) return Fail(cKind::kMissing, part.text, ENOENT);
    rest_ = part.name;
    for (; !stack_.empty(); stack_.pop_back()) rest_ += "/" + stack_.back().name;
    return true;
  }

  // Makes the folder `part` and takes what is there then: the new folder,
  // or what another process put there first.
  bool Make(const cPart& part) {
    for (;;) {
      const bool made = mkdirat(folder_.get(), part.name.c_str(), 0777) == 0;
      if (!made && errno != EEXIST) return Fail(cKind::kCannotMake, part.text, errno);
      cFd opened(openat(folder_.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat st;
      if (!opened.ok() || fstat(opened.get(), &st) != 0) {
        if (errno == ENOENT) continue;  // removed again meanwhile
        return Fail(cKind::kSystem, part.text, errno);
      }
      if (made && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) NoteMade(part, st);
      return Judge(part, std::move(opened), st);
    }
  }

  void NoteMade(const cPart& part, const struct stat& st) {
    cFd parent(fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0));
    made_.push_back({std::move(parent), part.name, st.st_dev, st.st_ino, part.text});
  }

  bool Enter(const cPart& part, cFd opened, const struct stat& st) {
    const cEntered& parent = entered_.back();
    if (own_in_sticky_ && (parent.st.st_mode & S_ISVTX) && OthersMayWrite(parent.st) &&
        st.st_uid != geteuid() && st.st_uid != parent.st.st_uid) {
      failure_.owner = st.st_uid;
      return Refuse(cKind::kOthersFolder, part.text, EACCES,
                    OthersFolderRefusal(part.text, st.st_uid, FolderOf(part.text)));
    }
    cEntered child{st, parent.held && StaysHeld(parent.st, st.st_uid), part.text, parent.unheld};
    if (parent.held && !child.held) {
      child.unheld = std::make_shared<const cUnheldFolder>(
          cUnheldFolder{part.text, st.st_uid, FolderOf(part.text)});
    }
    entered_.push_back(std::move(child));
    folder_ = std::move(opened);
    return true;
  }

  // ".." leads back to the folder the walk came from, with its state, when
  // that is still the folder's parent; above the walk's first folder to the
  // parent, held as that one; from a folder moved since it was entered, to
  // a parent that is not held.
  bool Up(const cPart& part) {
    cFd opened(openat(folder_.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!opened.ok() || fstat(opened.get(), &st) != 0)
      return Fail(cKind::kSystem, part.text, errno);
    folder_ = std::move(opened);
    if (entered_.size() == 1) {
      entered_.back().st = st;
      entered_.back().text = part.text;
      return true;
    }
    const std::string child = std::move(entered_.back().text);
    entered_.pop_back();
    cEntered& back = entered_.back();
    if (back.st.st_dev == st.st_dev && back.st.st_ino == st.st_ino) return true;
    back =
        cEntered{st, false, part.text,
                 std::make_shared<const cUnheldFolder>(cUnheldFolder{part.text, st.st_uid, child})};
    return true;
  }

  bool Follow(const cPart& part, int link, const struct stat& st) {
    if (++link_count_ > kMaxLinks) return Fail(cKind::kLinkLoop, part.text, ELOOP);
    if (OnProc(folder_.get())) return IntoProc(part);
    const cEntered& here = entered_.back();
    if (!LinkFollowed(here.st, here.held, st.st_uid)) {
      failure_.owner = st.st_uid;
      const std::string reason = here.held
                                     ? SharedFolderLinkRefusal(part.text, st.st_uid)
                                     : UnheldFolderLinkRefusal(part.text, st.st_uid, *here.unheld);
      return Refuse(cKind::kRefusedLink, part.text, EACCES, reason);
    }
    std::optional<std::string> target = LinkText(link);
    if (!target) return Fail(cKind::kSystem, part.text, errno);
    const int index = static_cast<int>(links_.size());
    links_.push_back({part.text, stack_.empty()});
    const bool end_dot = goal_ != cGoal::kFolder;
    if (target->front() == '/') {
      if (!Restart("/", "/")) return false;
      PushParts(*target, "", index, end_dot, &stack_);
    } else {
      PushParts(*target, part.text.substr(0, part.text.rfind('/') + 1), index, end_dot, &stack_);
    }
    return true;
  }

  // A link in /proc is an open descriptor's name: its text names no file of
  // its own, or another one than the descriptor's (" (deleted)"). A write
  // through it is refused. A read opens the link as the kernel resolves it,
  // at the last part when the file is opened; on the way, as a folder that
  // the walk holds, from which it goes on by its rules.
  bool IntoProc(const cPart& part) {
    if (goal_ != cGoal::kRead) {
      return Refuse(cKind::kDescriptorName, part.text, EACCES,
                    "an open descriptor's name, not a file of its own: name the file itself");
    }
    if (stack_.empty()) {
      kernel_resolves_ = true;
      return Finish(part);
    }
    cFd opened(openat(folder_.get(), part.name.c_str(), O_PATH | O_CLOEXEC));
    cEntered behind;
    if (!opened.ok() || fstat(opened.get(), &behind.st) != 0) {
      return Fail(errno == ENOENT ? cKind::kMissing : cKind::kSystem, part.text, errno);
    }
    if (!S_ISDIR(behind.st.st_mode)) return Fail(cKind::kNotAFolder, part.text, ENOTDIR);
    behind.text = part.text;
    entered_.assign(1, std::move(behind));
    folder_ = std::move(opened);
    return true;
  }

  // The last part is reached: the place is its folder and its name.
  bool Finish(const cPart& part) {
    name_ = part.name;
    place_folder_ = FolderOf(part.text);
    finished_ = true;
    return true;
  }

  bool Refuse(cKind kind, std::string part, int err, std::string reason) {
    failure_.reason = std::move(reason);
    return Fail(kind, std::move(part), err);
  }

  bool Fail(cKind kind, std::string part, int err) {
    failure_.kind = kind;
    failure_.part = std::move(part);
    failure_.err = err;
    failure_.at_end = stack_.empty();
    return false;
  }

  struct cLink {
    std::string text;  // as messages name it
    bool last;         // nothing of the path follows it
  };

  const std::string& given_;
  const cGoal goal_;
  const cAtMissing missing_;
  const bool own_in_sticky_;
  cFd folder_;
  std::vector<cEntered> entered_;  // from the walk's first folder to folder_
  std::vector<cPart> stack_;       // the parts still to walk, the next on top
  std::vector<cLink> links_;       // the links followed
  int link_count_ = 0;
  std::vector<cMadeFolder> made_;
  bool finished_ = false;  // the last part is reached: name_ in place_folder_
  std::string name_;
  std::string place_folder_;
  std::string rest_;  // a folder walk's missing part and those after it
  bool kernel_resolves_ = false;
  cWalkFailure failure_;
};

}  // namespace

std::optional<cHeldPlace> FindWritePlace(const std::string& path, cWalkFailure* failure) {
  cWalker walker(path, cGoal::kFile, cAtMissing::kFail, false);
  if (!walker.Start() || !walker.Run()) {
    *failure = walker.TakeFailure();
    return std::nullopt;
  }
  return walker.TakePlace(path);
}

std::optional<cHeldPlace> FindWriteFolder(const std::string& path, cWalkFailure* failure) {
  cWalker walker(path, cGoal::kFolder, cAtMissing::kFail, false);
  if (!walker.Start() || !walker.Run()) {
    *failure = walker.TakeFailure();
    return std::nullopt;
  }
  return walker.TakePlace(path);
}

// Every link on the way was followed by the walk; one swapped in at the
// last part since is not, but a link in /proc there the kernel resolves.
int OpenToRead(const std::string& path, int flags, std::string* refusal) {
  cWalker walker(path, cGoal::kRead, cAtMissing::kFail, false);
  if (!walker.Start() || !walker.Run()) {
    *refusal = walker.failure().reason;
    errno = walker.failure().err;
    return -1;
  }
  const int follow = walker.kernel_resolves() ? 0 : O_NOFOLLOW;
  const cHeldPlace place = walker.TakePlace(path);
  return openat(place.folder.get(), place.name.c_str(), O_RDONLY | follow | flags);
}

std::string ReadRefusal(const std::string& path) {
  cWalker walker(path, cGoal::kRead, cAtMissing::kFail, false);
  if (walker.Start() && walker.Run()) return "";
  return walker.failure().reason;
}

std::optional<cFolderWalk> WalkFolderPath(const std::string& path, cMissingPart missing,
                                          const cFolderWalk* from, bool own_in_sticky,
                                          cWalkFailure* failure) {
  const cAtMissing at_missing =
      missing == cMissingPart::kMake ? cAtMissing::kMake : cAtMissing::kStop;
  cWalker walker(path, cGoal::kFolder, at_missing, own_in_sticky);
  const bool started = from != nullptr ? walker.StartAt(*from) : walker.Start();
  if (!started || !walker.Run()) {
    *failure = walker.TakeFailure();
    return std::nullopt;
  }
  return walker.TakeFolderWalk(path);
}

bool RemoveMadeFolder(const cMadeFolder& made) {
  struct stat st;
  if (fstatat(made.parent.get(), made.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_dev != made.dev || st.st_ino != made.ino) {
    errno = ENOENT;
    return false;
  }
  return unlinkat(made.parent.get(), made.name.c_str(), AT_REMOVEDIR) == 0;
}
