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
// stays what it is, and so does an append-only or immutable file. The new
// file takes the old one's place by a rename, so another hard link to the
// old file keeps the old bytes. A new file gets what any new file in its
// folder gets: 0666 less the umask, or what the folder's default ACL says.
// A file that replaces another keeps what writing the old one in place
// would keep: its owner and group where the process may give them (as root
// both; a member of the file's group keeps the group), its access ACL, and
// its mode with the set-user-ID and set-group-ID bits, given again after the
// last byte since a write clears them. The file being written can be opened
// by no one who could not open it once saved: it has no name (cNewFile), or
// it gets the old file's owner and access rights before its first byte.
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
#include <string_view>

#include "common/platform/path_walk.h"
#include "common/platform/unique_fd.h"

// A file to save, held by its folder from the check before the work to the
// save itself.
class cSaveTarget {
 public:
  // Resolves and checks `path`. Nothing, with the path and the reason in
  // `*error`, when the save could not happen: the same text the save gives.
  static std::optional<cSaveTarget> Open(const std::string& path, std::string* error);

  // The file that a save would replace, opened for reading through the
  // folder: -1 with errno set when there is none (ENOENT) or it cannot be.
  cFd OpenReplaced() const;

  // Checks again, then writes the file through `write` as told above: true
  // once it is in place and synced. On failure, also when `write` returns
  // false or throws, the new file is removed and the old one left as it was
  // (unless only the folder's sync failed, after the rename); false with the
  // path and the reason in `*error`.
  bool Save(const std::function<bool(std::ostream&)>& write, std::string* error) const;

  const std::string& path() const { return path_; }

 private:
  cSaveTarget(std::string path, cWritePlace place)
      : path_(std::move(path)), place_(std::move(place)) {}

  std::string path_;
  cWritePlace place_;
};

// Writes all of `bytes` to the open file `fd`, again after an interrupted
// call. Returns 0, or the system's error number (EIO for a write that takes
// no bytes, which would never end).
int WriteAllBytes(int fd, std::string_view bytes);

// Opens `path` as a cSaveTarget and saves to it at once.
bool WriteFileAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write,
                         std::string* error);

// Writes `bytes` whole as the file `name` in the held folder `folder`,
// replacing what is there (a file, a link, a FIFO: never written through or
// opened), without syncing. The file gets what a new file in that folder
// gets. Returns 0, or the system's error number, and then `name` is left as
// it was. Several threads may call it at once.
int ReplaceFileIn(int folder, const std::string& name, std::string_view bytes);
