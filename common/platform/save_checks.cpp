#include "common/platform/save_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/platform/user_name.h"

namespace {

bool AppendOnlyOrImmutable(const struct statx& st) {
  constexpr unsigned kFlags = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  return (st.stx_attributes & st.stx_attributes_mask & kFlags) != 0;
}

// Whether the folder `place` lets the process make a new file in it and
// rename that over the file `replaced` (when given); false with the reason
// in `*error`. A sticky folder lets only the file's owner, the folder's
// owner or root rename over a file, and a shared one keeps others' files
// from root as well.
bool CheckFolderTakesNewFile(const std::string& given, const cHeldPlace& place,
                             const cReplaced* replaced, std::string* error) {
  struct stat st;
  if (fstat(place.folder.get(), &st) != 0) {
    *error = PathError(given, errno);
    return false;
  }
  if (faccessat(place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    *error = FolderRefused(given, place.folder_path, errno);
    return false;
  }
  if (replaced == nullptr) return true;
  const std::string refusal =
      OthersFileRefusal(place.folder.get(), place.folder_path, replaced->st.stx_uid);
  if (!refusal.empty()) {
    *error = given + ": " + refusal;
    return false;
  }
  const uid_t me = geteuid();
  if ((st.st_mode & S_ISVTX) && me != 0 && me != st.st_uid && me != replaced->st.stx_uid) {
    *error = FolderRefused(given, place.folder_path, EPERM);
    return false;
  }
  return true;
}

// What the file `replaced`, found at the name, must be for a save to
// replace it; false with the reason in `*error`.
bool MayReplace(const std::string& given, const cHeldPlace& place, const cReplaced& replaced,
                std::string* error) {
  // A device, FIFO, socket or folder there, also behind a link, stays what
  // it is; so does a file that the kernel would not let a rename replace.
  if (!S_ISREG(replaced.st.stx_mode)) {
    *error = given + ": not a regular file";
    return false;
  }
  if (AppendOnlyOrImmutable(replaced.st)) {
    *error = given + ": the file is append-only or immutable: not replaced";
    return false;
  }
  // Renaming would replace a file that may not be written, so such a file
  // fails as opening it for writing would; on a read-only file system it is
  // the folder that refuses. The handle is asked, not the name, which may
  // hold another file by now.
  if (faccessat(replaced.handle.get(), "", W_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) {
    *error =
        errno == EROFS ? FolderRefused(given, place.folder_path, errno) : PathError(given, errno);
    return false;
  }
  return true;
}

}  // namespace

bool CheckPlace(const std::string& given, const cHeldPlace& place, cReplaced* replaced,
                std::string* error, const std::function<void()>& after_look) {
  const int folder = place.folder.get();
  if (const int err = FindReplaced(folder, place.name, replaced)) {
    if (err == ENOENT) return CheckFolderTakesNewFile(given, place, nullptr, error);
    *error = PathError(given, err);
    return false;
  }
  if (after_look) after_look();
  if (!MayReplace(given, place, *replaced, error) ||
      !CheckFolderTakesNewFile(given, place, replaced, error)) {
    return false;
  }
  const std::string unreadable = ReadWhatIsKept(folder, place.name, replaced);
  if (!unreadable.empty()) {
    *error = given + ": " + unreadable;
    return false;
  }
  return true;
}

std::string OthersFileRefusal(int folder, const std::string& folder_path, uid_t owner) {
  struct stat st;
  if (fstat(folder, &st) != 0) return std::strerror(errno);
  const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & (S_IWGRP | S_IWOTH));
  if (!shared || owner == geteuid() || owner == st.st_uid) return "";
  return "the file in the shared folder " + folder_path + " belongs to another user (" +
         UserName(owner) + "): not replaced";
}

std::string FolderRefused(const std::string& given, const std::string& folder_path, int err) {
  return given + ": the folder " + folder_path + " refused the new file: " + std::strerror(err);
}
