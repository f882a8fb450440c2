#pragma once
// What the chain reads of the project between its programs, in one pass
// over the file that holds only the start and the end of the line being
// read: the number of paths (lines that begin with "[PL_]") and whether it
// holds a net (a line that begins with "[UL_]" and ends with
// ",CAT:TYPE,VAL:Net,;").

#include <cstddef>
#include <string>
#include <string_view>

struct cProjectCounts {
  size_t paths = 0;
  bool has_net = false;
};

// Takes the project's text piece by piece.
class cProjectScan {
 public:
  void Add(std::string_view piece);
  // Ends the text (a last line without a line end counts) and tells.
  cProjectCounts End();

 private:
  void EndLine();

  cProjectCounts counts_;
  std::string start_;  // the first bytes of the line being read
  std::string end_;    // its last bytes
};

// Reads the project file open as `fd` from where it stands; a file that
// cannot be read counts as far as it was read.
cProjectCounts ScanProject(int fd);
