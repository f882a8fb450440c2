#include "chain/run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "chain/tree_removal.h"
#include "common/platform/random_name.h"

namespace {

// Makes a new folder of a new name in `out`, open to its owner alone; its
// name, or "" with errno set.
std::string MakeNew(int out) {
  constexpr int kTries = 100;  // names already taken, in a row
  for (int i = 0; i < kTries; ++i) {
    const std::optional<std::string> name = RandomName(".chain-");
    if (!name) return "";
    if (mkdirat(out, name->c_str(), 0700) == 0) return *name;
    if (errno != EEXIST) return "";
  }
  return "";
}

bool Empty(int fd) {
  const std::optional<std::vector<cFolderEntry>> entries = ListFolder(fd);
  return entries && entries->empty();
}

bool Same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `fd`, entered as `name` from `out`, is the run's folder as made:
// this user's, open to no one else, empty, with `out` as its parent, and
// still what `out` holds under the name.
bool IsOwnNewFolder(int out, const std::string& name, int fd, struct stat* st) {
  struct stat parent, out_st, there;
  return fstat(fd, st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == geteuid() &&
         (st->st_mode & 077) == 0 && fstatat(fd, "..", &parent, 0) == 0 &&
         fstat(out, &out_st) == 0 && Same(parent, out_st) &&
         fstatat(out, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && Same(there, *st) &&
         Empty(fd);
}

}  // namespace

std::optional<cRunFolder> cRunFolder::Make(int out, cRunFolderFailure* failure,
                                           const std::function<void(const std::string&)>& between) {
  std::string name = MakeNew(out);
  if (name.empty()) {
    failure->make_error = errno;
    return std::nullopt;
  }
  if (between) between(name);
  cFd fd(openat(out, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!fd.ok() || !IsOwnNewFolder(out, name, fd.get(), &st)) {
    failure->name = name;
    return std::nullopt;
  }
  return cRunFolder(std::move(fd), std::move(name), st.st_dev, st.st_ino);
}

bool cRunFolder::StillIn(int out) const {
  struct stat st;
  return fstatat(out, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == dev_ &&
         st.st_ino == ino_;
}

bool cRunFolder::Remove(int out, const std::string& shown, const std::function<bool()>& stop,
                        std::vector<std::string>* failures) const {
  if (!EmptyFolder(fd_.get(), shown, stop, failures)) return false;
  if (!StillIn(out)) return true;  // moved away meanwhile: nothing of it is left here
  return unlinkat(out, name_.c_str(), AT_REMOVEDIR) == 0;
}
