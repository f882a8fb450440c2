#pragma once
// Removing and counting what a folder holds, through descriptors alone:
// each folder below it is opened in the one above without following a link,
// and every entry is removed by its name in its open folder (unlinkat), so
// that no one can lead the removal outside the tree by renaming a folder of
// it. The folders wait on a stack of their own (no recursion), so any depth
// is removed; each folder open costs one descriptor while it is worked on.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// An entry of a folder, as its listing gives it.
struct cFolderEntry {
  std::string name;
  bool folder;  // a folder, or unknown and to be tried as one
};

// The entries of the folder open as `fd`, but "." and ".."; nothing, with
// errno set, when it cannot be listed. The listing reads a descriptor of its
// own, so `fd` stays as it is.
std::optional<std::vector<cFolderEntry>> ListFolder(int fd);

// Removes everything inside the folder open as `folder` (read and search),
// not the folder itself. `shown` names the folder in the messages. Each
// entry that cannot be removed is told in `*failures` ("SHOWN/NAME cannot
// be removed: REASON"; a folder left only because an entry in it is, is
// not told again). `stop` is asked before each entry: once it says true,
// the removal ends there. True when the folder is empty at the end.
bool EmptyFolder(int folder, const std::string& shown, const std::function<bool()>& stop,
                 std::vector<std::string>* failures);

// The number of entries below the folder open as `folder` that are not
// folders, as many as it can open.
size_t CountFiles(int folder);

// How messages count files: "1 file", "N files".
std::string FilesText(size_t count);
