#include "chain/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/platform/unique_fd.h"

std::optional<std::vector<cFolderEntry>> ListFolder(int fd) {
  const int own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = own >= 0 ? fdopendir(own) : nullptr;
  if (listing == nullptr) {
    const int err = errno;
    if (own >= 0) close(own);
    errno = err;
    return std::nullopt;
  }
  std::vector<cFolderEntry> entries;
  while (const struct dirent* e = readdir(listing)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    entries.push_back({e->d_name, e->d_type == DT_DIR || e->d_type == DT_UNKNOWN});
  }
  closedir(listing);
  return entries;
}

namespace {

cFd OpenSubfolder(int folder, const std::string& name) {
  return cFd(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A folder being emptied: its descriptor, its name in the messages, the
// entries still to do, and whether one of them was left.
struct cFrame {
  cFd fd;
  std::string shown;
  std::vector<cFolderEntry> entries;
  size_t next = 0;
  bool left = false;
};

// The walk of EmptyFolder: entries are done in the listing's order, each
// subfolder emptied before it is removed, the deepest on top of the stack.
class cRemoval {
 public:
  cRemoval(const std::function<bool()>& stop, std::vector<std::string>* failures)
      : stop_(stop), failures_(failures) {}

  bool Run(int folder, const std::string& shown) {
    Push(cFd(dup(folder)), shown);
    while (!stack_.empty() && !stopped_) Step();
    return !stopped_ && !left_;
  }

 private:
  void Step() {
    cFrame& frame = stack_.back();
    if (frame.next == frame.entries.size()) return Leave();
    if (stop_()) {
      stopped_ = true;
      return;
    }
    const cFolderEntry& entry = frame.entries[frame.next++];
    if (!entry.folder && unlinkat(frame.fd.get(), entry.name.c_str(), 0) == 0) return;
    if (!entry.folder && errno != EISDIR) return Fail(&frame, entry.name, errno);
    cFd sub = OpenSubfolder(frame.fd.get(), entry.name);
    if (!sub.ok() && errno == ENOTDIR && unlinkat(frame.fd.get(), entry.name.c_str(), 0) == 0) {
      return;  // a file after all: the listing could not tell
    }
    if (!sub.ok()) return Fail(&frame, entry.name, errno);
    Push(std::move(sub), frame.shown + "/" + entry.name);
  }

  // Puts the folder `fd` on the stack with its entries; one that cannot be
  // listed is told and left.
  void Push(cFd fd, std::string shown) {
    std::optional<std::vector<cFolderEntry>> entries;
    if (fd.ok()) entries = ListFolder(fd.get());
    if (!entries) {
      failures_->push_back(shown + " cannot be removed: " + std::strerror(errno));
      if (stack_.empty()) left_ = true;
      if (!stack_.empty()) stack_.back().left = true;
      return;
    }
    stack_.push_back(cFrame{std::move(fd), std::move(shown), std::move(*entries)});
  }

  // The folder on top is done: it is removed from the one below, unless an
  // entry in it was left (which is told already).
  void Leave() {
    const cFrame done = std::move(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) {
      left_ = done.left;
      return;
    }
    cFrame& parent = stack_.back();
    const std::string& name = parent.entries[parent.next - 1].name;
    if (done.left) {
      parent.left = true;
    } else if (unlinkat(parent.fd.get(), name.c_str(), AT_REMOVEDIR) != 0) {
      Fail(&parent, name, errno);
    }
  }

  void Fail(cFrame* frame, const std::string& name, int err) {
    failures_->push_back(frame->shown + "/" + name + " cannot be removed: " + std::strerror(err));
    frame->left = true;
  }

  const std::function<bool()>& stop_;
  std::vector<std::string>* failures_;
  std::vector<cFrame> stack_;
  bool left_ = false;  // something was left in the folder emptied
  bool stopped_ = false;
};

}  // namespace

bool EmptyFolder(int folder, const std::string& shown, const std::function<bool()>& stop,
                 std::vector<std::string>* failures) {
  return cRemoval(stop, failures).Run(folder, shown);
}

size_t CountFiles(int folder) {
  size_t count = 0;
  std::vector<cFd> stack;
  stack.emplace_back(dup(folder));
  while (!stack.empty()) {
    const cFd fd = std::move(stack.back());
    stack.pop_back();
    const std::optional<std::vector<cFolderEntry>> entries =
        fd.ok() ? ListFolder(fd.get()) : std::nullopt;
    for (const cFolderEntry& entry : entries.value_or(std::vector<cFolderEntry>{})) {
      cFd sub = entry.folder ? OpenSubfolder(fd.get(), entry.name) : cFd();
      if (sub.ok()) {
        stack.push_back(std::move(sub));
      } else if (!entry.folder || errno == ENOTDIR) {
        ++count;
      }
    }
  }
  return count;
}

std::string FilesText(size_t count) {
  return count == 1 ? "1 file" : std::to_string(count) + " files";
}
