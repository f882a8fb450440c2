#include "common/platform/replaced_file.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// Whether `fd` is the regular file whose status is `st`.
bool IsFile(int fd, const struct statx& st) {
  struct stat now;
  return fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_ino == st.stx_ino &&
         now.st_dev == makedev(st.stx_dev_major, st.stx_dev_minor);
}

// The access ACL of `replaced` into `buffer` as getxattr gives it: through
// its reader, else through the handle's name in /proc, since an O_PATH
// descriptor has no extended attributes of its own.
ssize_t GetAccessAcl(const cReplaced& replaced, char* buffer, size_t size) {
  if (replaced.reader.ok()) return fgetxattr(replaced.reader.get(), kAccessAcl, buffer, size);
  char proc_name[32];
  std::snprintf(proc_name, sizeof proc_name, "/proc/self/fd/%d", replaced.handle.get());
  return getxattr(proc_name, kAccessAcl, buffer, size);
}

// Reads the access ACL of `replaced` into its `acl`, empty when it has none;
// false with errno set when it cannot be read.
bool ReadAccessAcl(cReplaced* replaced) {
  std::vector<char>& acl = replaced->acl;
  for (;;) {
    const ssize_t size = GetAccessAcl(*replaced, nullptr, 0);
    if (size < 0) {
      acl.clear();
      return errno == ENODATA || errno == EOPNOTSUPP;
    }
    acl.resize(static_cast<size_t>(size));
    const ssize_t n = GetAccessAcl(*replaced, acl.data(), acl.size());
    if (n >= 0) {
      acl.resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: ask again
  }
}

// Gives the new file `fd` the access ACL `acl`, or takes away the one the
// folder's default ACL gave it. Returns 0, or the system's error number.
int KeepAccessAcl(int fd, const std::vector<char>& acl) {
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

}  // namespace

int FindReplaced(int folder, const std::string& name, cReplaced* replaced) {
  replaced->handle.Reset(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!replaced->handle.ok()) return errno;
  if (statx(replaced->handle.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &replaced->st) != 0) {
    return errno;
  }
  return 0;
}

// The file is opened by its name again, since an O_PATH descriptor cannot
// be opened anew without /proc; what the name holds now must be the file
// that was found, else another process swapped it meanwhile.
std::string ReadWhatIsKept(int folder, const std::string& name, cReplaced* replaced) {
  cFd& reader = replaced->reader;
  reader.Reset(
      openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (reader.ok() ? !IsFile(reader.get(), replaced->st) : errno == ENOENT || errno == ELOOP) {
    return "changed while it was checked";
  }
  if (!reader.ok() && errno != EACCES && errno != EPERM) return std::strerror(errno);
  if (ReadAccessAcl(replaced)) return "";
  if (!replaced->reader.ok() && errno == ENOENT) {
    return "the file may not be read, and without /proc its access ACL cannot be read";
  }
  return std::strerror(errno);
}

int GiveAccess(int fd, const cReplaced& replaced) {
  if (const int err = KeepOwnerAndGroup(fd, replaced.st)) return err;
  if (const int err = KeepAccessAcl(fd, replaced.acl)) return err;
  return fchmod(fd, replaced.st.stx_mode & 0777) == 0 ? 0 : errno;
}

// Another owner must not get a set-user-ID bit, nor another group a
// set-group-ID bit: the file would then run as the saver.
int GiveSpecialModeBits(int fd, const cReplaced& replaced) {
  struct stat now;
  if (fstat(fd, &now) != 0) return errno;
  const mode_t old = replaced.st.stx_mode;
  mode_t mode = old & 01777;
  if (now.st_uid == replaced.st.stx_uid) mode |= old & S_ISUID;
  if (now.st_gid == replaced.st.stx_gid) mode |= old & S_ISGID;
  return fchmod(fd, mode) == 0 ? 0 : errno;
}
