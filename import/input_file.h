#pragma once
// How the import readers report an input file that they cannot open: the
// fixed texts of the reader, and, where the link rules of path_walk.h
// refused a link on its path, that reason as well.

#include <string>
#include <string_view>

#include "common/platform/file_io.h"
#include "common/status.h"

// The readers as their reports name them.
inline constexpr std::string_view kNetReader = "File2Net";     // netlists
inline constexpr std::string_view kTableReader = "_PFile2UA";  // tables, tagged files

// The failure, exit code 1, of the input file `path` that `reader` cannot
// open or read (`failure`, as ReadFileBytes gives it): standard output gets
// "[" + reader + "] *** error  入力ファイル(" + path + ")を開けません\n" and
// standard error the error box "[" + reader + "] *** error  入力ファイルを開けません\n",
// followed, for a refused link, by a line of the path, ": " and the reason.
Status CannotOpenInput(std::string_view reader, const std::string& path,
                       const cReadFailure& failure);

// The failure that reading `path` would give when the link rules refuse a
// link on its path; ok otherwise (whether the file can be read, the read
// tells). The programs check their input files so before the project is
// loaded, so that a refused link costs no work.
Status CheckInputLinks(std::string_view reader, const std::string& path);
