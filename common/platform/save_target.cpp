#include "common/platform/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/platform/fd_writer.h"
#include "common/platform/replaced_file.h"
#include "common/platform/save_checks.h"

namespace {

// What failed in making or landing the new file for `given` in `place`.
// Only a refusal of the folder itself names the folder as the reason.
std::string NewFileFailed(const std::string& given, const cHeldPlace& place,
                          const cNewFile::cFailure& failure) {
  using cStep = cNewFile::cFailure::cStep;
  const int err = failure.err;
  const bool in_folder = failure.step == cStep::kMake || failure.step == cStep::kRename;
  if (in_folder && (err == EACCES || err == EPERM || err == EROFS)) {
    return FolderRefused(given, place.folder_path, err);
  }
  const std::string reason = std::strerror(err);
  switch (failure.step) {
    case cStep::kRandomSource:
      return given + ": the system's random source failed: " + reason;
    case cStep::kMake:
      return given + ": cannot make the new file in the folder " + place.folder_path + ": " +
             reason;
    case cStep::kClose:
      return given + ": closing the new file failed: " + reason;
    case cStep::kRename:
      return given + ": renaming the new file over it failed: " + reason;
    case cStep::kNone:
      break;
  }
  return PathError(given, err);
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
  cWalkFailure failure;
  std::optional<cHeldPlace> place = FindWritePlace(path, &failure);
  if (!place) {
    *error = failure.Text(path);
    return std::nullopt;
  }
  cReplaced replaced;
  if (!CheckPlace(path, *place, &replaced, error)) return std::nullopt;
  return cSaveTarget(path, std::move(*place), std::move(replaced.reader));
}

bool cSaveTarget::Save(const std::function<bool(std::ostream&)>& write, std::string* error,
                       cNewFile::cNaming naming) const {
  cReplaced replaced;
  if (!CheckPlace(path_, place_, &replaced, error)) return false;
  const bool replaces = replaced.handle.ok();
  // A file that replaces another is its owner's alone until it gets that
  // one's access; a new one gets what the folder gives at once.
  cNewFile file(place_.folder.get(), replaces ? 0600 : 0666, naming);
  if (!file.ok()) {
    *error = NewFileFailed(path_, place_, file.failure());
    return false;
  }
  if (const int err = replaces ? GiveAccess(file.fd(), replaced) : 0) {
    *error = PathError(path_, err);
    return false;
  }
  int reason = 0;
  if (!WriteThrough(file.fd(), write, &reason)) {
    *error = reason != 0 ? PathError(path_, reason) : path_ + ": write failed";
    return false;
  }
  if (const int err = replaces ? GiveSpecialModeBits(file.fd(), replaced) : 0) {
    *error = PathError(path_, err);
    return false;
  }
  if (fsync(file.fd()) != 0) {
    *error = PathError(path_, errno);
    return false;
  }
  if (!file.Land(place_.name)) {
    *error = NewFileFailed(path_, place_, file.failure());
    return false;
  }
  if (!SyncFolder(place_.folder.get())) {
    *error = PathError(path_, errno);
    return false;
  }
  return true;
}
