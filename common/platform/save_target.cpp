#include "common/platform/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>
#include <utility>
#include <vector>

#include "common/platform/new_file.h"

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

namespace {

std::string Describe(const std::string& path, int err) { return path + ": " + std::strerror(err); }

// The new file could not be made or renamed in `folder`: the folder refused
// it (no write permission there, a sticky folder, a read-only file system),
// whatever the file itself allows.
std::string FolderRefused(const std::string& path, const std::string& folder, int err) {
  return path + ": the folder " + folder + " refused the new file: " + std::strerror(err);
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The file a save replaces, as it was found through its folder.
struct cReplaced {
  cFd handle;  // O_PATH, so that owner, mode and ACL come from one file
  struct statx st = {};
};

// The access ACL of the file `handle` (O_PATH), read through its name in
// /proc; empty when it has none. False with errno set when it cannot be read.
bool ReadAccessAcl(int handle, std::vector<char>* acl) {
  char proc_name[32];
  std::snprintf(proc_name, sizeof proc_name, "/proc/self/fd/%d", handle);
  for (;;) {
    const ssize_t size = getxattr(proc_name, kAccessAcl, nullptr, 0);
    if (size < 0) {
      acl->clear();
      return errno == ENODATA || errno == EOPNOTSUPP;
    }
    acl->resize(static_cast<size_t>(size));
    const ssize_t n = getxattr(proc_name, kAccessAcl, acl->data(), acl->size());
    if (n >= 0) {
      acl->resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: ask again
  }
}

// Gives the new file `fd` the access ACL of the file it replaces, or takes
// away the one the folder's default ACL gave it. Returns 0, or the system's
// error number.
int KeepAccessAcl(int fd, const cReplaced& replaced) {
  std::vector<char> acl;
  if (!ReadAccessAcl(replaced.handle.get(), &acl)) return errno;
  if (!acl.empty()) return fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) == 0 ? 0 : errno;
  if (fremovexattr(fd, kAccessAcl) == 0 || errno == ENODATA || errno == EOPNOTSUPP) return 0;
  return errno;
}

// Gives the new file `fd` the owner and group of the file it replaces,
// where the process may: both as root, else the group alone for a member of
// it, so that a shared folder keeps its group. A file that the process may
// not give away stays its own, as any new file. Returns 0, or the system's
// error number of another failure.
int KeepOwnerAndGroup(int fd, const struct statx& st) {
  const auto may_not = [] { return errno == EPERM || errno == EINVAL; };
  if (fchown(fd, st.stx_uid, st.stx_gid) == 0) return 0;
  if (!may_not()) return errno;
  if (fchown(fd, static_cast<uid_t>(-1), st.stx_gid) == 0 || may_not()) return 0;
  return errno;
}

// Gives the new file `fd`, before its first byte, the owner, group, access
// ACL and permission bits of the file it replaces; the set-ID bits follow
// after the last byte. The owner comes first, since a change of owner
// clears those bits, and the mode last, since an ACL sets the group bits.
int GiveAccess(int fd, const cReplaced& replaced) {
  if (const int err = KeepOwnerAndGroup(fd, replaced.st)) return err;
  if (const int err = KeepAccessAcl(fd, replaced)) return err;
  return fchmod(fd, replaced.st.stx_mode & 0777) == 0 ? 0 : errno;
}

bool AppendOnlyOrImmutable(const struct statx& st) {
  constexpr unsigned kFlags = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  return (st.stx_attributes & st.stx_attributes_mask & kFlags) != 0;
}

// Whether the folder `place` lets the process make a new file in it and
// rename that over the file `replaced` (when given); false with the reason
// in `*error`. A sticky folder lets only the file's owner, the folder's
// owner or root replace a file.
bool FolderTakesNewFile(const std::string& given, const cWritePlace& place,
                        const cReplaced* replaced, std::string* error) {
  struct stat st;
  if (fstat(place.folder.get(), &st) != 0) {
    *error = Describe(given, errno);
    return false;
  }
  if (faccessat(place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    *error = FolderRefused(given, place.folder_path, errno);
    return false;
  }
  const uid_t me = geteuid();
  if (replaced != nullptr && (st.st_mode & S_ISVTX) && me != 0 && me != st.st_uid &&
      me != replaced->st.stx_uid) {
    *error = FolderRefused(given, place.folder_path, EPERM);
    return false;
  }
  return true;
}

// Everything about the save to `place` that can be known without writing:
// true with the file it would replace in `*replaced` (its handle not open
// for a new file), or false with the reason in `*error`.
bool CheckPlace(const std::string& given, const cWritePlace& place, cReplaced* replaced,
                std::string* error) {
  const int folder = place.folder.get();
  replaced->handle.Reset(openat(folder, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!replaced->handle.ok() && errno != ENOENT) {
    *error = Describe(given, errno);
    return false;
  }
  if (!replaced->handle.ok()) return FolderTakesNewFile(given, place, nullptr, error);
  if (statx(replaced->handle.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &replaced->st) != 0) {
    *error = Describe(given, errno);
    return false;
  }
  // A device, FIFO, socket or folder there, also behind a link, stays what
  // it is; so does a file that the kernel would not let a rename replace.
  if (!S_ISREG(replaced->st.stx_mode)) {
    *error = given + ": not a regular file";
    return false;
  }
  if (AppendOnlyOrImmutable(replaced->st)) {
    *error = given + ": the file is append-only or immutable: not replaced";
    return false;
  }
  // Renaming would replace a file that may not be written, so such a file
  // fails as opening it for writing would; on a read-only file system it is
  // the folder that refuses.
  if (faccessat(folder, place.name.c_str(), W_OK, AT_EACCESS) != 0) {
    *error =
        errno == EROFS ? FolderRefused(given, place.folder_path, errno) : Describe(given, errno);
    return false;
  }
  return FolderTakesNewFile(given, place, replaced, error);
}

constexpr size_t kWriteBufferSize = 1 << 20;

// A stream buffer that writes into a file descriptor through a large
// buffer and keeps the reason of the first failed write. Each buffer's
// bytes are handed to the disk at once (without waiting), so the sync at
// the end waits only for the last of them, not for the whole file.
class cFdWriteBuf : public std::streambuf {
 public:
  explicit cFdWriteBuf(int fd) : fd_(fd), buffer_(kWriteBufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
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

// Writes through `write` into `fd`; false, with the reason in `*reason`
// when the system gave one, when anything failed.
bool WriteThrough(int fd, const std::function<bool(std::ostream&)>& write, int* reason) {
  cFdWriteBuf buffer(fd);
  std::ostream out(&buffer);
  const bool written = write(out);
  out.flush();
  *reason = buffer.error();
  return written && out.good();
}

// Makes a rename in `folder` durable. A folder that may not be opened for
// reading, or whose file system cannot sync one (EINVAL), counts as done.
bool SyncFolder(int folder) {
  const cFd fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok()) return errno == EACCES;
  return fsync(fd.get()) == 0 || errno == EINVAL;
}

}  // namespace

std::optional<cSaveTarget> cSaveTarget::Open(const std::string& path, std::string* error) {
  cWriteFailure failure;
  std::optional<cWritePlace> place = FindWritePlace(path, &failure);
  if (!place) {
    *error = failure.Text(path);
    return std::nullopt;
  }
  cReplaced replaced;
  if (!CheckPlace(path, *place, &replaced, error)) return std::nullopt;
  return cSaveTarget(path, std::move(*place));
}

cFd cSaveTarget::OpenReplaced() const {
  return cFd(openat(place_.folder.get(), place_.name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

bool cSaveTarget::Save(const std::function<bool(std::ostream&)>& write, std::string* error) const {
  cReplaced replaced;
  if (!CheckPlace(path_, place_, &replaced, error)) return false;
  const bool replaces = replaced.handle.ok();
  // A file that replaces another is its owner's alone until it gets that
  // one's access; a new one gets what the folder gives at once.
  cNewFile file(place_.folder.get(), replaces ? 0600 : 0666);
  if (!file.ok()) {
    *error = FolderRefused(path_, place_.folder_path, errno);
    return false;
  }
  if (const int err = replaces ? GiveAccess(file.fd(), replaced) : 0) {
    *error = Describe(path_, err);
    return false;
  }
  int reason = 0;
  if (!WriteThrough(file.fd(), write, &reason)) {
    *error = reason != 0 ? Describe(path_, reason) : path_ + ": write failed";
    return false;
  }
  if ((replaces && fchmod(file.fd(), replaced.st.stx_mode & 07777) != 0) || fsync(file.fd()) != 0) {
    *error = Describe(path_, errno);
    return false;
  }
  if (!file.Land(place_.name)) {
    *error = FolderRefused(path_, place_.folder_path, errno);
    return false;
  }
  if (!SyncFolder(place_.folder.get())) {
    *error = Describe(path_, errno);
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write,
                         std::string* error) {
  const std::optional<cSaveTarget> target = cSaveTarget::Open(path, error);
  return target && target->Save(write, error);
}

int ReplaceFileIn(int folder, const std::string& name, std::string_view bytes) {
  cNewFile file(folder, 0666);
  if (!file.ok()) return errno;
  if (const int err = WriteAllBytes(file.fd(), bytes)) return err;
  return file.Land(name) ? 0 : errno;
}
