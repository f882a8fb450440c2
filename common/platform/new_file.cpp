#include "common/platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "common/platform/files_in_flight.h"
#include "common/platform/random_name.h"

namespace {

// Calls `make(name)` with fresh names until it succeeds or fails otherwise
// than by a taken name (62^6 names: a taken one is rare). Returns the name,
// or nothing with errno set and the failed step in `*step`.
template <typename F>
std::optional<std::string> WithFreshName(F&& make, cNewFile::cFailure::cStep* step) {
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    std::optional<std::string> name = RandomName(".qm-");
    if (!name) {
      *step = cNewFile::cFailure::cStep::kRandomSource;
      return std::nullopt;
    }
    if (make(*name) >= 0) return name;
    if (errno != EEXIST) break;
  }
  *step = cNewFile::cFailure::cStep::kMake;
  return std::nullopt;
}

// Links the unnamed file `fd` as `name` in `folder`: through its name in
// /proc, which any process may, or where /proc is missing by the descriptor
// itself, which needs the right to search any folder.
int LinkUnnamed(int fd, int folder, const char* name) {
  char proc_name[32];
  std::snprintf(proc_name, sizeof proc_name, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc_name, folder, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return -1;
  return linkat(fd, "", folder, name, AT_EMPTY_PATH);
}

// Whether an O_TMPFILE open failed because the file system (or the kernel)
// cannot make unnamed files, rather than for a reason a named file meets too.
bool NoUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

}  // namespace

cNewFile::cNewFile(int folder, mode_t mode, cNaming naming) : folder_(folder), entry_(kNotListed) {
  if (naming == cNaming::kUnnamedFirst) {
    fd_.Reset(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_.ok()) return;
    if (!NoUnnamedFiles(errno)) {
      Fail(cFailure::cStep::kMake);
      return;
    }
  }
  cFailure::cStep step = cFailure::cStep::kNone;
  std::optional<std::string> name = WithFreshName(
      [&](const std::string& n) {
        return CreateInFlight(
            folder, n.c_str(),
            [&] {
              fd_.Reset(openat(folder, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
              return fd_.get();
            },
            &entry_);
      },
      &step);
  if (!name) {
    Fail(step);
    return;
  }
  name_ = std::move(*name);
}

cNewFile::~cNewFile() {
  fd_.Reset(-1);
  if (!name_.empty()) unlinkat(folder_, name_.c_str(), 0);
  Forget();
}

bool cNewFile::Land(const std::string& name) {
  using cStep = cFailure::cStep;
  const bool landed =
      GiveName() && (close(fd_.Release()) == 0 || Fail(cStep::kClose)) &&
      (renameat(folder_, name_.c_str(), folder_, name.c_str()) == 0 || Fail(cStep::kRename));
  if (!landed && !name_.empty()) unlinkat(folder_, name_.c_str(), 0);
  Forget();
  if (!landed) errno = failure_.err;
  return landed;
}

// An unnamed file gets its own name, to be renamed from.
bool cNewFile::GiveName() {
  if (!name_.empty()) return true;
  cFailure::cStep step = cFailure::cStep::kNone;
  std::optional<std::string> name = WithFreshName(
      [&](const std::string& n) {
        return CreateInFlight(
            folder_, n.c_str(), [&] { return LinkUnnamed(fd_.get(), folder_, n.c_str()); },
            &entry_);
      },
      &step);
  if (!name) return Fail(step);
  name_ = std::move(*name);
  return true;
}

// Notes that `step` failed with errno; returns false.
bool cNewFile::Fail(cFailure::cStep step) {
  failure_ = {step, errno};
  return false;
}

// The file is gone or renamed: it has no name of its own to remove.
void cNewFile::Forget() {
  name_.clear();
  LandInFlight(std::exchange(entry_, kNotListed));
}
