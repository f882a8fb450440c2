#pragma once
// How the programs write their files: what a save refuses, what it keeps,
// and when it checks.
//
// Where. The output path is resolved once by the path walk (path_walk.h)
// into its last folder, held open, and a name; every later step works
// through that folder: the checks, the new file, its owner and access
// rights, the rename and the folder's sync.
//
// What. Only a regular file is replaced: a device, FIFO, socket or folder
// stays what it is, and so does an append-only or immutable file, or
// another user's file in a shared folder (save_checks.h). The new file takes
// the old one's place by a rename, so another hard link to the old file
// keeps the old bytes. A new file gets what any new file in its folder
// gets: 0666 less the umask, or what the folder's default ACL says. A file
// that replaces another keeps what writing the old one in place would keep
// (replaced_file.h). The file being written can be opened by no one who
// could not open it once saved: it has no name (cNewFile), or it gets the
// old file's owner and access rights before its first byte.
//
// When. Before a program does its work, the output is checked as far as it
// can be without writing, by the same code that the save runs again through
// the same folder, so a save that cannot happen costs no work and both say
// the same. A save's bytes are synced, then the folder's: a power cut leaves
// the old file or the new one. A folder that the process may not open for
// its sync (write and search but no read permission) counts as synced, as
// one whose file system cannot sync a folder: the save is done.
//
// Signals. A signal that ends the process removes the new files first
// (files_in_flight.h).

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "common/platform/new_file.h"
#include "common/platform/path_walk.h"
#include "common/platform/unique_fd.h"

// A file to save, held by its folder from the check before the work to the
// save itself.
class cSaveTarget {
 public:
  // Resolves and checks `path`. Nothing, with the path and the reason in
  // `*error`, when the save could not happen: the same text the save gives.
  static std::optional<cSaveTarget> Open(const std::string& path, std::string* error);

  // The file that a save would replace, as the check found it, open for
  // reading (not through a link, non-blocking): -1 when there is none or
  // the process may not read it.
  int replaced() const { return replaced_.get(); }

  // Checks again, then writes the file through `write` as told above: true
  // once it is in place and synced. On failure, also when `write` returns
  // false or throws, the new file is removed and the old one left as it was
  // (unless only the folder's sync failed, after the rename); false with the
  // path and the reason in `*error`. Tests choose how the new file is made.
  bool Save(const std::function<bool(std::ostream&)>& write, std::string* error,
            cNewFile::cNaming naming = cNewFile::cNaming::kUnnamedFirst) const;

  const std::string& path() const { return path_; }

 private:
  cSaveTarget(std::string path, cHeldPlace place, cFd replaced)
      : path_(std::move(path)), place_(std::move(place)), replaced_(std::move(replaced)) {}

  std::string path_;
  cHeldPlace place_;
  cFd replaced_;
};
