#pragma once
// Where a path leads. A path is resolved once, part by part, each part
// opened in the folder before it without following it, into open
// descriptors, so that every later step works through them and no one can
// swap a folder of the path between two steps. Reads and writes, the
// programs and the chain, all walk by this one rule:
//
// Held folders. The walk knows, for each folder, whether someone other than
// the process's user and root could have decided what it is. `/` and the
// starting folder (the working folder, or `/` for an absolute path) are
// held. A folder entered from a held folder P is held when it is the
// process's user's or root's, when no one but P's owner may write P, or when
// P is sticky. Anything else is not held (a member's own folder in a team's
// folder, or one that a member swapped in), and neither is any folder below
// it. ".." leads back to the folder the walk came from, with its state; from
// the starting folder (whose way up the user chose with it) to its parent,
// held; from a folder moved since it was entered, to one not held.
//
// Links. A symbolic link on any part of the path, the last one too, is
// followed when it is the process's user's or root's; also when its folder
// is held and the link is that folder's owner's, or no one but its owner
// may write that folder. "Write" counts the group and other bits of the
// folder's mode; a named user or group of its ACL can write only through the
// ACL's mask, which the group bits show (link_rule.h). This holds whatever
// the system's protected-links setting, which covers only sticky folders
// that everyone may write. An absolute link that is followed starts again
// at a held `/`; a relative one is walked from its folder, with that
// folder's state. So the kernel's own cases stay open (a user's own folder in
// /tmp, or their home, named by another user: the owner's link there is
// followed), but no member of a team's folder can lead another member's or
// root's read or write to a file of their choice. A refused link fails the
// walk with a message that names the link, its owner, and the shared folder
// it is in, or the folder that another user could have put in place.
//
// /proc. A link in /proc (/dev/stdin, /dev/fd/N lead there) is an open
// descriptor's name, no file of its own: a write through it is refused. A
// read opens that one link as the kernel resolves it (the descriptor's
// file, also a pipe or a file with no name left) and walks the rest of the
// path from there by the rule above, from a held folder: the descriptor or
// working folder behind it is the process's own (or one of a process it may
// trace), as trusted as its starting folder.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "common/platform/link_rule.h"
#include "common/platform/unique_fd.h"

// A folder made by WalkFolderPath, for its removal if the run goes no further.
struct cMadeFolder {
  cFd parent;        // O_PATH descriptor of the folder it was made in
  std::string name;  // its name there
  dev_t dev = 0;     // what was made, to remove only that folder
  ino_t ino = 0;
  std::string path;  // as messages name it (the given path up to it)
};

// Why the walk of a path failed. Every failure has the system's error
// number that tells it in `err`; a refusal (kEmptyPath, kRefusedLink,
// kDescriptorName, kOthersFolder) also has its reason.
struct cWalkFailure {
  enum class cKind {
    kSystem,          // a system call on `part` failed (`err`)
    kEmptyPath,       // no path was given
    kMissing,         // `part` does not exist (ENOENT)
    kRefusedLink,     // the rule refused the link `part` of `owner`
    kDescriptorName,  // `part` is a link in /proc where a file or folder is needed
    kOthersFolder,    // `part` is a folder of `owner` in a shared sticky folder
    kLinkToNothing,   // `part` is a link whose target lacks a part (ENOENT)
    kNotAFolder,      // `part` exists and is no folder (ENOTDIR)
    kCannotEnter,     // `part` is a folder that may not be searched (`err`)
    kCannotMake,      // `part` is missing and cannot be made (`err`: EROFS, EACCES, ...)
    kLinkLoop,        // more than 40 links; `part` is the last one (ELOOP)
  };
  cKind kind = cKind::kSystem;
  int err = 0;
  std::string part;     // the part concerned, as messages name it
  bool at_end = false;  // nothing of the path follows `part` (the link, for kLinkToNothing)
  uid_t owner = 0;      // the owner of the refused link or folder
  std::string reason;   // for a refusal: why, without the given path
  std::vector<cMadeFolder> made;  // WalkFolderPath's folders made before the failure

  bool refused() const { return !reason.empty(); }
  // The message for the given path `given`: a refusal's reason, or the
  // system's text of `err`, after the path.
  std::string Text(const std::string& given) const;
};
using cFolderWalkFailure = cWalkFailure;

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
// that part's name, following links at the last part as well, also to a
// target that does not exist yet. Nothing, with the reason in `*failure`,
// for a missing or unsearchable folder on the way, a loop of links, a link
// in /proc, or a link the rules refuse.
std::optional<cHeldPlace> FindWritePlace(const std::string& path, cWalkFailure* failure);

// Resolves `path`, all of whose parts are folders, by the same rules; the
// place's name is "." and its folder_path is `path`.
std::optional<cHeldPlace> FindWriteFolder(const std::string& path, cWalkFailure* failure);

// Opens `path` for reading (O_RDONLY | `flags`) by the rules above: -1 with
// errno set when it cannot be, and, when a link on the path was refused,
// with EACCES and the reason, without the path, in `*refusal`.
int OpenToRead(const std::string& path, int flags, std::string* refusal);

// The reason, without the path, why the rules refuse a link on `path` for
// a read; empty when they refuse none (whether the file can be opened is
// not asked). Only folders and links are opened.
std::string ReadRefusal(const std::string& path);

// Where the walk of a folder path got to.
struct cFolderWalk {
  cHeldPlace place;               // the deepest folder entered, held open; name "."
  bool held = false;              // whether place's folder is held
  std::string rest;               // the parts from the first missing one; "" when all were entered
  std::vector<cMadeFolder> made;  // folders made by this walk, outermost first
  cUnheldFolder unheld;           // when not held: where the walk stopped holding
};

enum class cMissingPart { kStop, kMake };

// Walks `path`, all of whose parts are to be folders, by the rules above,
// entering each folder once (O_PATH | O_DIRECTORY, never by name again). At
// a part of the path itself that does not exist, it stops (kStop: `rest`
// holds that part and those after it, joined by "/") or makes it (kMake:
// mkdirat 0777 less the umask, or as the folder's default ACL gives, then
// enters what is there now by the same step, so a link or file that another
// process put there meanwhile is judged by the rules, and a folder made
// meanwhile by another is taken as it is, but listed as made only when it is
// the process's user's). A missing part of a link's target fails
// (kLinkToNothing: no folder is made at a link's target). With `from` not null,
// the walk goes on in that place (an earlier kStop walk's result, with its
// held state) with `from->rest`; `path` is then the whole path as given, and
// place.folder_path is `path` once every part was entered. When
// `own_in_sticky` is set, every folder entered or made (but by "..") whose
// parent is sticky and may be written by its group or others must belong to
// the process's user or to that parent's owner (kOthersFolder). A link in
// /proc on the way is refused (kDescriptorName). Nothing, with the reason in
// `*failure`, on any failure; `failure->made` then holds the folders made so
// far, outermost first, for RemoveMadeFolder.
std::optional<cFolderWalk> WalkFolderPath(const std::string& path, cMissingPart missing,
                                          const cFolderWalk* from, bool own_in_sticky,
                                          cWalkFailure* failure);

// Removes the folder `made` when its name still holds that folder and it is
// empty. False, with errno set, when it is not removed: ENOENT when the name
// holds no longer that folder, ENOTEMPTY, or another error of the system.
// Only where others may write its parent (not sticky) can another empty
// folder take the name between the look and the removal, and then that one
// goes: nothing of anyone's is lost.
bool RemoveMadeFolder(const cMadeFolder& made);
