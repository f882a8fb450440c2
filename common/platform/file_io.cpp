#include "common/platform/file_io.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <streambuf>
#include <string_view>
#include <utility>

#include "common/platform/files_in_flight.h"

namespace {

// An open file descriptor, closed when the owner goes.
class cFd {
 public:
  explicit cFd(int fd) : fd_(fd) {}
  cFd(const cFd&) = delete;
  cFd& operator=(const cFd&) = delete;
  ~cFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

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

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the file `fd`, whose status was `before` when its reading began,
// is that file still now that `read` bytes of it were read: the same size
// and change times, and as many bytes as that size. A file whose size
// reads 0 makes its bytes as it is read (a file of /proc) and is judged by
// its status alone. A rewrite of the same size shows in the times: Linux
// gives a change after a look at them a time of its own (from 6.13 on).
// False with the reason in `*failure`.
bool ReadUnchanged(int fd, const struct stat& before, size_t read, cReadFailure* failure) {
  struct stat after;
  if (fstat(fd, &after) != 0) {
    SetFailure(failure, errno);
    return false;
  }
  const size_t size = static_cast<size_t>(before.st_size);
  if (after.st_size == before.st_size && SameTime(after.st_mtim, before.st_mtim) &&
      SameTime(after.st_ctim, before.st_ctim) && (size == 0 || read == size)) {
    return true;
  }
  if (failure != nullptr) *failure = {false, "changed while it was read"};
  return false;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, cReadFailure* failure) {
  struct stat st;
  const cFd fd(OpenRegular(path, &st, failure));
  if (fd.get() < 0) return std::nullopt;
  std::optional<std::string> bytes = ReadAll(fd.get(), static_cast<size_t>(st.st_size), failure);
  if (!bytes || !ReadUnchanged(fd.get(), st, bytes->size(), failure)) return std::nullopt;
  return bytes;
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachTextLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

// Mapped rather than read: reading a project of 200 MB into memory of its
// own took 20 to 35 ms on eight threads (60 to 70 ms on two), mapping it
// about 5 ms, and a whole run of QM_PathReduce on it was slower by that.
std::optional<cFileView> cFileView::Open(const std::string& path, cReadFailure* failure) {
  cFileView view;
  view.fd_ = OpenRegular(path, &view.opened_, failure);
  if (view.fd_ < 0) return std::nullopt;
  const size_t size = static_cast<size_t>(view.opened_.st_size);
  if (std::optional<cGuardedMapping> map = cGuardedMapping::Map(view.fd_, size)) {
    view.map_.emplace(std::move(*map));
    return view;
  }
  std::optional<std::string> bytes = ReadAll(view.fd_, size, failure);
  if (!bytes) return std::nullopt;
  view.copy_ = std::move(*bytes);
  return view;
}

cFileView::cFileView(cFileView&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      opened_(other.opened_),
      map_(std::move(other.map_)),
      copy_(std::move(other.copy_)) {}

cFileView::~cFileView() {
  if (fd_ >= 0) close(fd_);
}

// A fault in the mapping with the file's status unchanged is a page that
// could not be read.
bool cFileView::Unchanged(cReadFailure* failure) const {
  if (!ReadUnchanged(fd_, opened_, bytes().size(), failure)) return false;
  if (!map_ || !map_->faulted()) return true;
  SetFailure(failure, EIO);
  return false;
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

namespace {

constexpr size_t kWriteBufferSize = 1 << 20;

std::string Describe(const std::string& path, int err) { return path + ": " + std::strerror(err); }

// The new file could not be made or renamed in `folder`: the folder refused
// it (no write permission there, a sticky folder, a read-only file system),
// whatever the file itself allows.
std::string FolderRefused(const std::string& path, const std::string& folder, int err) {
  return path + ": the folder " + folder + " refused the new file: " + std::strerror(err);
}

// The link `link` points at, taken from the link's folder when relative.
// Nothing, with errno set, when it cannot be read.
std::optional<std::string> LinkTarget(const std::string& link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = readlink(link.c_str(), target.data(), target.size());
  if (n < 0) return std::nullopt;
  if (n == 0 || static_cast<size_t>(n) >= target.size()) {
    errno = n == 0 ? ENOENT : ENAMETOOLONG;
    return std::nullopt;
  }
  target.resize(static_cast<size_t>(n));
  const size_t slash = link.rfind('/');
  if (target.front() == '/' || slash == std::string::npos) return target;
  return link.substr(0, slash + 1) + target;
}

// The folder of `path`, "." for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the symbolic link `link` (whose own status is `st`), met on the way
// from the written path `given`, must not be followed; empty when it may be.
// A link in /proc is an open descriptor's name (/dev/stdout leads there):
// its text names no file of its own, or another one than the descriptor's
// (" (deleted)"). In a sticky, world-writable folder only a link of the
// process's own or of the folder's owner is followed, as the kernel's
// protected-links rule does, so that no other user's link there can point a
// save at a file of their choice.
std::string LinkRefusal(const std::string& given, const std::string& link, const struct stat& st) {
  const std::string folder = FolderOf(link);
  struct statfs fs;
  if (statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
    return given + ": an open descriptor's name, not a file of its own: name the file itself";
  }
  struct stat dir;
  if (stat(folder.c_str(), &dir) != 0) return "";
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  if (!shared || st.st_uid == geteuid() || st.st_uid == dir.st_uid) return "";
  return given + ": the link " + link + " in the shared folder " + folder +
         " belongs to another user: not followed";
}

// The file that writing to `given` would change: symbolic links are
// followed, also to a target that does not exist yet, so that the link stays
// and its target receives the new bytes. Nothing, with the reason in
// `*error`, for a loop of links, one that cannot be read or one that
// LinkRefusal refuses.
std::optional<std::string> WriteTarget(const std::string& given, std::string* error) {
  constexpr int kMaxLinks = 40;  // as the system's own path lookup
  std::string path = given;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    *error = LinkRefusal(given, path, st);
    if (!error->empty()) return std::nullopt;
    std::optional<std::string> target = LinkTarget(path);
    if (!target) {
      *error = Describe(given, errno);
      return std::nullopt;
    }
    path = std::move(*target);
  }
  *error = Describe(given, ELOOP);
  return std::nullopt;
}

// Where a write of a path lands, after its links.
struct cWriteTarget {
  std::string path;    // the file that is replaced
  std::string folder;  // its folder, where the new file is made
  bool exists = false;
  struct stat st = {};  // the replaced file's, when it exists
};

// Whether the folder of `target`, the write target of the path `given`,
// exists, lets the process make a new file in it and rename that over the
// target; false with the reason in `*error`. A sticky folder lets only the
// file's owner, the folder's owner or root replace a file.
bool FolderTakesNewFile(const std::string& given, const cWriteTarget& target, std::string* error) {
  struct stat st;
  if (stat(target.folder.c_str(), &st) != 0) {
    *error = Describe(given, errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = Describe(given, ENOTDIR);
    return false;
  }
  if (access(target.folder.c_str(), W_OK | X_OK) != 0) {
    *error = FolderRefused(given, target.folder, errno);
    return false;
  }
  const uid_t me = geteuid();
  if (target.exists && (st.st_mode & S_ISVTX) && me != 0 && me != st.st_uid &&
      me != target.st.st_uid) {
    *error = FolderRefused(given, target.folder, EPERM);
    return false;
  }
  return true;
}

// The target of a write to `given`, or nothing with the reason in `*error`:
// everything that can be known without writing.
std::optional<cWriteTarget> FindWriteTarget(const std::string& given, std::string* error) {
  if (given.empty()) {
    *error = "(empty path): no file named";
    return std::nullopt;
  }
  std::optional<std::string> path = WriteTarget(given, error);
  if (!path) return std::nullopt;
  cWriteTarget target{*path, FolderOf(*path)};
  target.exists = stat(path->c_str(), &target.st) == 0;
  // Only a regular file is replaced: a device, FIFO, socket or folder there,
  // also behind a link, stays what it is.
  if (target.exists && !S_ISREG(target.st.st_mode)) {
    *error = given + ": not a regular file";
    return std::nullopt;
  }
  // Renaming would replace a file that may not be written, so such a file
  // fails as opening it for writing would; on a read-only file system it is
  // the folder that refuses.
  if (target.exists && access(path->c_str(), W_OK) != 0) {
    *error = errno == EROFS ? FolderRefused(given, target.folder, errno) : Describe(given, errno);
    return std::nullopt;
  }
  if (!FolderTakesNewFile(given, target, error)) return std::nullopt;
  return target;
}

// Six letters and digits from the system's random source; nothing, with
// errno set, when it cannot be read.
std::optional<std::string> RandomName() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
  std::string name;
  for (const unsigned char b : bytes) name += kLetters[b % kLetters.size()];
  return name;
}

// A new file in a folder, removed again when the owner goes unless it was
// renamed, and listed in flight meanwhile, so that a signal that ends the
// process removes it too.
// It is made readable and writable by its owner alone (OpenInFlight); its
// final owner and mode are given before its first byte. Its name is short,
// so that any name the folder takes for the target it also takes for this
// file.
class cTempFile {
 public:
  explicit cTempFile(const std::string& folder) {
    constexpr int kTries = 100;  // a taken name is rare: 62^6 names
    for (int i = 0; i < kTries && fd_ < 0; ++i) {
      const std::optional<std::string> name = RandomName();
      if (!name) break;
      path_ = folder + "/.qm-" + *name;
      fd_ = OpenInFlight(path_.c_str(), O_WRONLY, &entry_);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) path_.clear();
  }
  cTempFile(const cTempFile&) = delete;
  cTempFile& operator=(const cTempFile&) = delete;
  ~cTempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
    LandInFlight(entry_);
  }

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Syncs the bytes to the disk and closes the file; false with errno set.
  bool SyncAndClose() {
    const bool synced = fsync(fd_) == 0;
    const int err = errno;
    const bool closed = Close();
    if (!synced) errno = err;
    return synced && closed;
  }
  // Closes the file without waiting for the disk; false with errno set.
  bool Close() { return close(std::exchange(fd_, -1)) == 0; }
  // Renames the closed file to `target`; false with errno set.
  bool RenameTo(const std::string& target) {
    if (rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    LandInFlight(std::exchange(entry_, kNotListed));
    return true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  size_t entry_ = kNotListed;
};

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

// Gives the new file `fd` the owner and group of the file `st` it replaces,
// where the process may: both as root, else the group alone for a member of
// it, so that a shared folder keeps its group. A file that the process may
// not give away stays its own, as any new file. Returns 0, or the system's
// error number of another failure.
int KeepOwnerAndGroup(int fd, const struct stat& st) {
  const auto may_not = [] { return errno == EPERM || errno == EINVAL; };
  if (fchown(fd, st.st_uid, st.st_gid) == 0) return 0;
  if (!may_not()) return errno;
  if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0 || may_not()) return 0;
  return errno;
}

// Sets the mode of `fd`; returns 0, or the system's error number.
int SetMode(int fd, mode_t mode) { return fchmod(fd, mode) == 0 ? 0 : errno; }

// Gives the new file `fd`, before its first byte, the owner, group and mode
// of the file that `target` replaces, or NewFileMode for a new file. The
// mode comes last, since a change of owner clears the set-user-ID and
// set-group-ID bits. Returns 0, or the system's error number.
int GiveOwnerAndMode(int fd, const cWriteTarget& target) {
  if (!target.exists) return SetMode(fd, NewFileMode());
  if (const int err = KeepOwnerAndGroup(fd, target.st)) return err;
  return SetMode(fd, target.st.st_mode & 07777);
}

// Makes a rename in `folder` durable. A file system that cannot sync a
// folder (EINVAL) counts as done.
bool SyncFolder(const std::string& folder) {
  const cFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  return fsync(fd.get()) == 0 || errno == EINVAL;
}

}  // namespace

mode_t NewFileMode() {
  const std::optional<std::string> status = ReadFileBytes("/proc/self/status");
  constexpr std::string_view kUmask = "\nUmask:\t";
  const size_t at = status ? status->find(kUmask) : std::string::npos;
  if (at == std::string::npos) return 0600;
  const unsigned long mask = std::strtoul(status->c_str() + at + kUmask.size(), nullptr, 8);
  return 0666 & ~static_cast<mode_t>(mask);
}

bool CheckWriteTarget(const std::string& path, std::string* error) {
  return FindWriteTarget(path, error).has_value();
}

bool WriteFileAtomically(const std::string& path_given,
                         const std::function<bool(std::ostream&)>& write, std::string* error) {
  const std::optional<cWriteTarget> target = FindWriteTarget(path_given, error);
  if (!target) return false;
  cTempFile temp(target->folder);
  if (!temp.ok()) {
    *error = FolderRefused(path_given, target->folder, errno);
    return false;
  }
  if (const int err = GiveOwnerAndMode(temp.fd(), *target)) {
    *error = Describe(path_given, err);
    return false;
  }
  int reason = 0;
  if (!WriteThrough(temp.fd(), write, &reason)) {
    *error = reason != 0 ? Describe(path_given, reason) : path_given + ": write failed";
    return false;
  }
  if (!temp.SyncAndClose()) {
    *error = Describe(path_given, errno);
    return false;
  }
  if (!temp.RenameTo(target->path)) {
    *error = FolderRefused(path_given, target->folder, errno);
    return false;
  }
  if (!SyncFolder(target->folder)) {
    *error = Describe(path_given, errno);
    return false;
  }
  return true;
}

int ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
  cTempFile temp(FolderOf(path));
  if (!temp.ok()) return errno;
  if (const int err = SetMode(temp.fd(), mode)) return err;
  if (const int err = WriteAllBytes(temp.fd(), bytes)) return err;
  if (!temp.Close() || !temp.RenameTo(path)) return errno;
  return 0;
}
