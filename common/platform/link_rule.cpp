/*
 * Decides which folders a path walk keeps holding and which symbolic links it follows, from the
 * status it took of each entry, and words its refusals. OwnOrRoots lets anything owned by the
 * process's effective user or by root pass both tests, and the refusal texts name a link's folder
 * through FolderOf.
 */
#include "common/platform/link_rule.h"

#include <unistd.h>

#include "common/platform/user_name.h"

namespace {

bool OwnOrRoots(uid_t owner) { return owner == geteuid() || owner == 0; }

}  // namespace

bool OthersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool StaysHeld(const struct stat& parent, uid_t owner) {
  // For a parent of mode 1777, a folder of another user stays held through the sticky bit alone.
  return OwnOrRoots(owner) || !OthersMayWrite(parent) || (parent.st_mode & S_ISVTX) != 0;
}

bool LinkFollowed(const struct stat& folder, bool held, uid_t owner) {
  if (OwnOrRoots(owner)) return true;
  return held && (owner == folder.st_uid || !OthersMayWrite(folder));
}

std::string SharedFolderLinkRefusal(const std::string& link, uid_t owner) {
  return "the link " + link + " in the shared folder " + FolderOf(link) +
         " belongs to another user (" + UserName(owner) + "): not followed";
}

std::string UnheldFolderLinkRefusal(const std::string& link, uid_t owner,
                                    const cUnheldFolder& unheld) {
  return "the link " + link + " in the folder " + unheld.path + ", which another user (" +
         UserName(unheld.owner) + ") could have put in the shared folder " + unheld.parent +
         ", belongs to another user (" + UserName(owner) + "): not followed";
}

std::string OthersFolderRefusal(const std::string& folder, uid_t owner, const std::string& parent) {
  return "the folder " + folder + " in the shared sticky folder " + parent +
         " belongs to another user (" + UserName(owner) +
         "): only a folder of this user's or of that folder's owner is used there";
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For example, "a" gives ".", "/a" gives "/", and "x/y" gives "x".
  return slash == 0 ? "/" : path.substr(0, slash);
}
