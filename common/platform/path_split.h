#pragma once
// Splits a file path into drive, folder, name and extension, the four pieces
// that the tagged text reader builds include paths from.

#include <string>

struct cPathParts {
  std::string drive;  // always empty on this platform
  std::string dir;    // up to and including the last '/', or empty
  std::string name;   // the file name without its extension
  std::string ext;    // the name's last '.' and what follows, or empty
};

cPathParts SplitPath(const std::string& path);
