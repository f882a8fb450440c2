#include "netpages/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/platform/file_io.h"

bool WritePageFile(const std::string& path, std::string_view bytes, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  const int err = WriteAllBytes(fd, bytes);
  bool ok = err == 0;
  if (!ok) *error = std::strerror(err);
  if (close(fd) != 0 && ok) {
    *error = std::strerror(errno);
    ok = false;
  }
  return ok;
}
