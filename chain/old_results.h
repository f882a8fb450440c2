#pragma once
// The results of a run before in the output folder, and whether the chain
// may replace them: only what a chain made and what the programs would
// replace, so that nothing else of the user's is lost.
// - project.qmp: a regular file that holds a project (or nothing yet) and
//   that the programs' save would replace (save_checks.h: one the user may
//   write, not append-only, not another user's in a shared sticky folder);
// - run.log: a chain's log (its first line, run_log.h), which a save would
//   replace as well;
// - pages/: a folder, not a link, that holds only what the chain writes:
//   page files "EachDevice_*.html", the style sheet "style1.css", leftover
//   new files of a page write ".qm-XXXXXX", and "IMAGES/" with the icons
//   ("*.bmp"); in a shared sticky folder none of them another user's.
// A result that is missing is no fault.

#include <string>
#include <vector>

#include "common/platform/replaced_file.h"

// The results, in the order they are replaced.
inline constexpr const char* kResultNames[] = {"project.qmp", "run.log", "pages"};

// Why the result `name` in the output folder `out` (named `out_shown` in
// messages) must not be replaced, without its path; "" when it may be (or
// is missing). For a file, `*replaced` gets what the new one is to keep of
// the old (its handle not open when there is none).
std::string ResultRefusal(int out, const std::string& out_shown, const std::string& name,
                          cReplaced* replaced);

// The message of each result in `out` that must not be replaced: its path,
// the reason, and what to do.
std::vector<std::string> RefusedResults(int out, const std::string& out_shown);

// `name` in the folder named `folder` in messages.
std::string PathIn(const std::string& folder, const std::string& name);
