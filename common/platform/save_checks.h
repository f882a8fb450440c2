#pragma once
// What a save refuses, judged through the folder that the path walk found
// (path_walk.h). The check before the work and the save itself run the same
// code, so both refuse the same and say it with the same words.

#include <sys/types.h>

#include <functional>
#include <string>

#include "common/platform/path_walk.h"
#include "common/platform/replaced_file.h"

// Everything about a save to `place` that can be known without writing:
// the folder must let the process make a file and rename it there; a file
// at the name must be a regular file, neither append-only nor immutable,
// that the process may write, not another user's in a shared folder
// (OthersFileRefusal), and what the new file is to keep of it must be
// readable. True with the file it would replace in `*replaced` (its handle
// not open when there is none), or false with the message, beginning with
// `given`, in `*error`. Everything is asked of the file found, never of the
// name again: `after_look`, when given, is called once the file is found and
// before it is judged, so that tests can swap the name there, as another
// process may at any moment.
bool CheckPlace(const std::string& given, const cHeldPlace& place, cReplaced* replaced,
                std::string* error, const std::function<void()>& after_look = {});

// Why the entry of the user `owner` in the held folder `folder`, named
// `folder_path` in messages, must not be replaced: in a sticky folder that
// its group or others may write, an entry that belongs neither to the
// process's user nor to the folder's owner is another user's, whoever runs
// the process, root too. So the kernel's protected-regular rule has it where
// it is set. "" when it may be replaced; else the reason, without a path.
std::string OthersFileRefusal(int folder, const std::string& folder_path, uid_t owner);

// The message of a folder that refused the new file (EACCES, EPERM or EROFS
// on making it or renaming it there), whatever the file itself allows.
std::string FolderRefused(const std::string& given, const std::string& folder_path, int err);
