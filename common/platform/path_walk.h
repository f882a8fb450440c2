#pragma once
// Where a path leads. A path is resolved once, part by part, each part
// opened in the folder before it without following it, into an open
// descriptor of its last folder and a name in it, so that every later step
// can work through that descriptor and no one can swap a folder of the path
// between two steps. A symbolic link on any part of the path, the last one
// too, is followed, except where another user may have put it: in a folder
// whose mode lets its group or others write (sticky or not; a named user or
// group of its ACL shows in the group bits, through the mask), only a link
// of the process's own user, of the folder's owner or of root is followed,
// whatever the system's protected-links setting (which covers only sticky
// folders that everyone may write). So no other member of a team's folder
// can point a read or a write at a file of their choice. A link in /proc
// (/dev/stdin, /dev/fd/N lead there) is an open descriptor's name, no file
// of its own: a write through it is refused, a read goes on through it as
// the kernel resolves it. For a write a link at the last part is followed
// also to a target that does not exist yet.

#include <optional>
#include <string>

#include "common/platform/unique_fd.h"

// Why the walk of a path failed, for a read or a write: a rule refused it (`refusal`, the whole
// message, beginning with the path), or the system's error number.
struct cWalkFailure {
  std::string refusal;
  int err = 0;

  // The message: the refusal, or the path and the system's reason.
  std::string Text(const std::string& path) const;
};

// How a failure of the system on `path` is told: the path, ": " and the
// system's text of the error number `err`.
std::string PathError(const std::string& path, int err);

// Where a path leads: its last folder, held open, and the name in it.
struct cHeldPlace {
  cFd folder;               // an O_PATH descriptor
  std::string folder_path;  // the folder as messages name it
  std::string name;         // "." when the path names the folder itself
};

// Resolves `path` by the rules above into the folder of its last part and
// that part's name, following links at the last part as well. Nothing, with
// the reason in `*failure`, for a missing or unsearchable folder on the way,
// a loop of links, or a link the rules refuse.
std::optional<cHeldPlace> FindWritePlace(const std::string& path, cWalkFailure* failure);

// Resolves `path`, all of whose parts are folders, by the same rules; the
// place's name is ".".
std::optional<cHeldPlace> FindWriteFolder(const std::string& path, cWalkFailure* failure);

// Opens `path` for reading (O_RDONLY | `flags`) by the rules above: -1 with
// errno set when it cannot be, and, when a link on the path was refused,
// with EACCES and the reason, without the path, in `*refusal`.
int OpenToRead(const std::string& path, int flags, std::string* refusal);

// The reason, without the path, why the rules refuse a link on `path` for
// a read; empty when they refuse none (whether the file can be opened is
// not asked). Only folders and links are opened.
std::string ReadRefusal(const std::string& path);
