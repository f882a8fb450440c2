#pragma once
// The decisions of the path walk (path_walk.h) about trust: which folders it
// holds, which symbolic links it follows, and how it says why it refuses
// one. Pure functions of the status that the walk took of each entry.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// Where a walk stopped holding its folders: the folder that another user
// could have put in place, and the shared folder it is in.
struct cUnheldFolder {
  std::string path;    // as messages name it
  uid_t owner = 0;     // its owner, the user the refusal names
  std::string parent;  // the shared folder it is in, as messages name it
};

// Whether anyone but the owner of the folder of status `st` (and root) may
// write it: its group bits or its other bits allow writing. Where a POSIX
// ACL names a user or a group, the group bits are the ACL's mask, and no
// named entry may write beyond the mask, so the bits tell every writer
// without reading the ACL. A mask that allows writing to no entry counts as
// shared: its owner set it to share.
bool OthersMayWrite(const struct stat& st);

// Whether a folder of `owner` entered from the held folder `parent` is held
// too: when it is the process's user's or root's, when no one but the
// parent's owner may write the parent, or when the parent is sticky (only
// the owners of the entry and of the parent may then rename it).
bool StaysHeld(const struct stat& parent, uid_t owner);

// Whether the link of `owner` in the folder `folder` (held or not) is
// followed: when it is the process's user's or root's, or when the folder
// is held and the link is its owner's or no one but its owner may write it.
bool LinkFollowed(const struct stat& folder, bool held, uid_t owner);

// Why the link `link` (as messages name it) of `owner` is not followed,
// without the given path: in a held folder that others may write, the
// folder is named; below a folder that is not held, that folder is named
// with its owner (`unheld`).
std::string SharedFolderLinkRefusal(const std::string& link, uid_t owner);
std::string UnheldFolderLinkRefusal(const std::string& link, uid_t owner,
                                    const cUnheldFolder& unheld);

// Why a folder walk that wants the process's own folders in shared sticky
// folders refuses the folder `folder` of `owner` in the sticky folder
// `parent`: without the given path.
std::string OthersFolderRefusal(const std::string& folder, uid_t owner, const std::string& parent);

// The folder of `path` as messages name it: "." for a bare name.
std::string FolderOf(const std::string& path);
