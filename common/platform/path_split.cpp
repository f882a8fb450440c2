/*
 * Cuts the path after its last '/' for the folder, then cuts the file part at its last '.' for the
 * extension.
 */
#include "common/platform/path_split.h"

cPathParts SplitPath(const std::string& path) {
  cPathParts parts;
  const size_t slash = path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  parts.dir = path.substr(0, name_start);
  std::string file = path.substr(name_start);
  // So "a.tar.gz" gives name "a.tar" and ext ".gz", while ".profile" gives an empty name.
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    parts.name = file;
  } else {
    parts.name = file.substr(0, dot);
    parts.ext = file.substr(dot);
  }
  return parts;
}
