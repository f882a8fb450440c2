#pragma once
// How the programs write their files: where a path leads, what a save
// refuses, and what it keeps.
//
// Where. An output path is resolved once, part by part, into an open
// descriptor of its last folder and a name in it. Every later step works
// through that descriptor: the checks, the new file, its owner and access
// rights, the rename and the folder's sync. So no one can swap a folder of
// the path between two steps: all of them act on the folder that was found.
// A symbolic link on any part of the path is followed only where the
// kernel's protected-links rule would follow it, whatever the system's
// setting: in a sticky folder that everyone may write (such as /tmp), only a
// link of the process's own user or of the folder's owner. A link in /proc
// (/dev/stdout and /dev/fd/N lead there) is an open descriptor's name, no
// file of its own, and is refused. A link at the last part is followed too,
// also to a target that does not exist yet, and stays a link.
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

#include "common/platform/unique_fd.h"

// Why a path cannot be written to: a rule refused it (`refusal`, the whole
// message, beginning with the path), or the system's error number.
struct cWriteFailure {
  std::string refusal;
  int err = 0;

  // The message: the refusal, or the path and the system's reason.
  std::string Text(const std::string& path) const;
};

// Where writing a path lands: its last folder, held open, and the name in it.
struct cWritePlace {
  cFd folder;               // an O_PATH descriptor
  std::string folder_path;  // the folder as messages name it
  std::string name;         // "." when the path names the folder itself
};

// Resolves `path` by the rules above into the folder of its last part and
// that part's name, following links at the last part as well. Nothing, with
// the reason in `*failure`, for a missing or unsearchable folder on the way,
// a loop of links, or a link the rules refuse.
std::optional<cWritePlace> FindWritePlace(const std::string& path, cWriteFailure* failure);

// Resolves `path`, all of whose parts are folders, by the same rules; the
// place's name is ".".
std::optional<cWritePlace> FindWriteFolder(const std::string& path, cWriteFailure* failure);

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
