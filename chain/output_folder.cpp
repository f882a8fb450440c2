/*
 * Walks OUT_FOLDER's path once and keeps the walk, so that later steps work on descriptors rather
 * than on the path. Find stops at the first missing folder and checks one of two things: an
 * existing folder must be writable, and is then opened for reading into fd_; otherwise the deepest
 * folder found, where the missing one would be made, must be writable. Make walks again with
 * kMake, keeps each folder it made in made_, and opens the last one. A failure after folders were
 * made ends in Unmake, which removes them innermost first. Messages go through Fault, so each one
 * names the folder the same way.
 */
#include "chain/output_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "chain/chain_messages.h"

namespace {

using cKind = cWalkFailure::cKind;

cFd OpenForReading(int folder) {
  // Opening "." through the folder's descriptor gives a new read-only descriptor of that same
  // folder, close-on-exec so that no program inherits it.
  return cFd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Why a folder may not be written, from faccessat's error: a read-only
// file system is told as such.
std::string Unwritable(int err) {
  // Any other error, EACCES among them, is told as this user lacking permission.
  return err == EROFS ? "is on a read-only file system" : "cannot be written by this user";
}

}  // namespace

std::optional<cOutputFolder> cOutputFolder::Find(const std::string& given, const std::string& start,
                                                 std::string* fault) {
  cWalkFailure failure;
  // kStop ends the walk at the first missing folder without making it; when the walk fails, an
  // empty cFolderWalk still builds the object, so WalkFault can name the folder.
  std::optional<cFolderWalk> walk =
      WalkFolderPath(given, cMissingPart::kStop, nullptr, true, &failure);
  cOutputFolder out(given, start, walk ? std::move(*walk) : cFolderWalk{});
  if (!walk) {
    *fault = out.WalkFault(failure);
    return std::nullopt;
  }
  *fault = out.missing() ? out.CheckParent() : out.CheckExisting();
  if (!fault->empty()) return std::nullopt;
  return out;
}

// An existing OUT_FOLDER: the run writes into it, and the lock needs to
// open it for reading.
std::string cOutputFolder::CheckExisting() {
  const int folder = walk_.place.folder.get();
  // Write and search are checked with the effective IDs, and a folder that fails is not opened.
  if (faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return Fault(Unwritable(errno));
  fd_ = OpenForReading(folder);
  if (!fd_.ok()) return Fault("cannot be opened to lock it: " + std::string(std::strerror(errno)));
  return "";
}

// A missing OUT_FOLDER: its first missing folder is made in the deepest one
// found.
std::string cOutputFolder::CheckParent() const {
  // The deepest folder found must allow write and search, since the first missing folder is to be
  // made in it.
  if (faccessat(walk_.place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0) return "";
  const std::string& found = walk_.place.folder_path;
  // A folder_path of "." is told as the start folder, so the message names a folder the user can
  // find.
  return Fault("cannot be made: " + (found == "." ? start_ : found) + " " + Unwritable(errno));
}

bool cOutputFolder::Make(std::string* fault) {
  cWalkFailure failure;
  std::optional<cFolderWalk> made =
      WalkFolderPath(given_, cMissingPart::kMake, &walk_, true, &failure);
  if (!made) {
    // The folders made before the failure are taken from the failure so that Unmake can remove
    // them.
    made_ = std::move(failure.made);
    *fault = WalkFault(failure);
    // Unmake's message is dropped here, and the walk's fault is the one told.
    Unmake();
    return false;
  }
  made_ = std::move(made->made);
  walk_ = std::move(*made);
  fd_ = OpenForReading(walk_.place.folder.get());
  if (fd_.ok()) return true;
  *fault = Fault("cannot be opened to lock it: " + std::string(std::strerror(errno)));
  // The folders exist but cannot be opened for the lock, so they are removed again.
  Unmake();
  return false;
}

std::string cOutputFolder::Unmake() {
  const std::string unchanged = given_ + " was left as it was";
  if (made_.empty()) return unchanged;
  // Folders are popped innermost first as each is removed. One already gone (ENOENT) counts as
  // removed, while any other failure stops the loop and names that folder, leaving the outer ones
  // in place as well.
  for (; !made_.empty(); made_.pop_back()) {
    if (!RemoveMadeFolder(made_.back()) && errno != ENOENT) {
      return "this run made " + made_.back().path + ", which is left (it is not empty)";
    }
  }
  return given_ + " was not made (the folders made for it were removed)";
}

std::string cOutputFolder::Fault(const std::string& problem) const {
  return FaultText("output folder", given_, problem, start_);
}

std::string cOutputFolder::WalkFault(const cWalkFailure& failure) const {
  const std::string& part = failure.part;
  switch (failure.kind) {
    case cKind::kEmptyPath:
      // There is no name to show, so the message quotes the empty name itself.
      return "the output folder \"\" is an empty name";
    case cKind::kRefusedLink:
    case cKind::kOthersFolder:
    case cKind::kDescriptorName:
      // These kinds carry their own wording in failure.reason, appended after ": ".
      return Fault(": " + failure.reason);
    case cKind::kLinkToNothing:
      // at_end tells whether the failing part is OUT_FOLDER itself or a folder on the way to it.
      return Fault(failure.at_end ? "is a link to nothing"
                                  : "goes through " + part + ", a link to nothing");
    case cKind::kNotAFolder:
      return Fault(failure.at_end ? "exists and is not a folder"
                                  : "cannot be made: " + part + " is not a folder");
    case cKind::kCannotMake:
      return Fault("cannot be made: " + std::string(std::strerror(failure.err)));
    case cKind::kCannotEnter:
      return Fault("cannot be reached: " + part + " cannot be entered by this user");
    case cKind::kLinkLoop:
      return Fault("cannot be reached: too many links on its path");
    // Every other kind is told through PathError, with the part and its error number.
    default:
      return Fault("cannot be reached: " + PathError(part, failure.err));
  }
}
