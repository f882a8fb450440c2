#pragma once
// cQvFile reads a tagged text file whole, as bytes, and echoes it on the
// console, so the log of a run shows exactly what was imported.

#include <ostream>
#include <string>

#include "common/status.h"

class cQvFile {
 public:
  // Reads the file at `fn` into `content` with its line ends untouched and
  // writes "<", the bytes and ">" to `out`, with no line end. A file that
  // cannot be opened or read fails with exit code 1: standard output gets
  // "[_PFile2UA] *** error  入力ファイル(" + fn + ")を開けません\n" and the
  // error box "[_PFile2UA] *** error  入力ファイルを開けません\n"; nothing is
  // echoed and `content` is left as it was.
  static Status Read(const std::string& fn, std::ostream& out, std::string* content);
};
