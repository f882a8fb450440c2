#include "netpages/page_file.h"

#include <cstring>

#include "common/platform/file_io.h"

bool WritePageFile(const std::string& path, std::string_view bytes, std::string* error) {
  if (const int err = ReplaceFile(path, bytes)) {
    *error = std::strerror(err);
    return false;
  }
  return true;
}
