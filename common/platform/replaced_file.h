#pragma once
// The file that a save replaces, and what the new file takes from it: what
// writing the old file in place would keep. Before the new file's first
// byte, its owner and group where the process may give them (as root both;
// a member of the file's group keeps the group), its access ACL and its
// permission bits, so that the file in flight is open to no one whom the
// saved file would not let in. After the last byte, since a write clears
// them: its set-user-ID bit where its owner was kept, its set-group-ID bit
// where its group was kept, and its sticky bit.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/platform/unique_fd.h"

struct cReplaced {
  cFd handle;             // O_PATH: the entry itself, not through a link
  cFd reader;             // the same file open for reading; -1 where it may not be read
  struct statx st = {};   // as the handle found it
  std::vector<char> acl;  // its access ACL; empty when it has none
};

// Opens the entry `name` in the held folder `folder` as `replaced->handle`,
// without following a link, and takes its status. Returns 0, ENOENT when
// there is none, or the system's error number.
int FindReplaced(int folder, const std::string& name, cReplaced* replaced);

// Reads what the new file is to take from the regular file `replaced`
// (found by FindReplaced as `name` in `folder`): opens it for reading where
// the process may (non-blocking, not through a link, and only the file the
// handle holds), and reads its access ACL through that descriptor, or, for a
// file that the process may write but not read, through the handle's name in
// /proc. Returns "", or why it cannot be read.
std::string ReadWhatIsKept(int folder, const std::string& name, cReplaced* replaced);

// Gives the new file `fd`, before its first byte, the owner, group, access
// ACL and permission bits of `replaced`. The owner comes first, since a
// change of owner clears the set-ID bits, and the mode last, since an ACL
// sets the group bits. Returns 0, or the system's error number.
int GiveAccess(int fd, const cReplaced& replaced);

// Gives the new file `fd`, after its last byte, the set-ID bits of
// `replaced` that it may keep, and its sticky bit. Returns 0, or the
// system's error number.
int GiveSpecialModeBits(int fd, const cReplaced& replaced);
