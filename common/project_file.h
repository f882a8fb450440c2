#pragma once
// Loading and saving the whole project file.
//
// Loading takes the lines of each section by their five-byte tag, wherever
// they stand, in the order "[PP_]", "[FL_]", "[UL_]", "[CL_]" (then every
// connection is linked to its units by "KEY"), "[PL_]" (keys resolved
// against the unit list), the object list, "[RL_]" (then paths are attached
// to the objects' pins), "[ARL]". Loading adds to what the containers hold.
//
// Saving writes one empty line, then each section in that order followed by
// one empty line, so an empty project is eight line ends.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/changed_while_read.h"
#include "common/key_index.h"
#include "common/platform/save_target.h"
#include "common/project.h"
#include "common/status.h"

namespace cPrjCtrl {

// Loads the project file at `path`. A file that does not exist leaves the
// containers empty and writes the readers' failure lines to `err`; the run
// goes on (that is how a new project starts). One that exists but cannot be
// read (a folder, no permission, a read error, not a regular file, one that
// another process changed while it was loaded) fails with exit code 1 and a
// line naming the path and the reason, so that it is never replaced by an
// empty or partial project; so does a file that is no project (not
// IsProjectText: another program's input given in its place), before
// anything is loaded. A file that opens but holds a unit, rule or list
// number that is no number fails with exit code 1.
Status Load_PrjFile(cProject& prj, const std::string& path, std::ostream& err);

// Loads the project from the bytes of its file, after a byte-order mark at
// their start; `path` is only reported. Bytes that change during the load
// (another process writes the mapped file) never make it read out of
// bounds: where a reader finds lines that differ from what an earlier pass
// over them found, it fails with exit code 1 and "cannot read project file
// PATH: changed while it was read". `between` is called between passes
// over the bytes (changed_while_read.h).
Status LoadProjectText(cProject& prj, std::string_view text, const std::string& path,
                       std::ostream& err, const cBetweenPasses& between = {});

// Writes the whole project, byte for byte as the file holds it.
void WriteProject(std::ostream& out, const cProject& prj);

// Opens the project file at `path` for a save after the work: resolved
// and checked now, held by its folder until the save (save_target.h). Fails
// with exit code 1 and the line the save would give when it could not be
// saved, and so for an existing file that is no project (FileMayBeAProject
// in project_text.h), which is not replaced.
Status OpenProjectSaveTarget(const std::string& path, std::optional<cSaveTarget>* target);

// Saves the project to `target` through a new file renamed over it, so that
// the file never holds half a project; the file keeps what writing it in
// place would keep. Fails with exit code 1 and a line naming the path when
// the file cannot be written.
Status Save_PrjFile(const cProject& prj, const cSaveTarget& target);

// Makes the file at `path` hold one line end.
Status Clear_PrjFile(const std::string& path);

}  // namespace cPrjCtrl

namespace cCL2UL {

// Sets both ends of every connection to the first unit holding its key; a
// key that names no unit gives that end a unit of its own whose "TYPE" is
// "NULL", made in `arena` and held by no list.
void _link(const cKeyIndex& units, cConList& cons, cUnitArena& arena);

}  // namespace cCL2UL
