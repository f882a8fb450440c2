#include "netpages/page_file.h"

#include <cstring>

#include "common/platform/file_io.h"

cPageWriter PageFileWriter() {
  return
      [mode = NewFileMode()](const std::string& path, std::string_view bytes, std::string* error) {
        if (const int err = ReplaceFile(path, bytes, mode)) {
          *error = std::strerror(err);
          return false;
        }
        return true;
      };
}
