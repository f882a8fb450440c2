#pragma once
// Where writing a path lands. An output path is resolved once, part by part,
// into an open descriptor of its last folder and a name in it, so that every
// later step can work through that descriptor and no one can swap a folder
// of the path between two steps. A symbolic link on any part of the path is
// followed only where the kernel's protected-links rule would follow it,
// whatever the system's setting: in a sticky folder that everyone may write
// (such as /tmp), only a link of the process's own user or of the folder's
// owner. A link in /proc (/dev/stdout and /dev/fd/N lead there) is an open
// descriptor's name, no file of its own, and is refused. A link at the last
// part is followed too, also to a target that does not exist yet.

#include <optional>
#include <string>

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
