#include "chain/write_failure.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Whether the file system of `folder` has no block left for this process:
// root may use the blocks kept back for it.
bool DiskFull(int folder) {
  struct statvfs fs;
  if (fstatvfs(folder, &fs) != 0) return false;
  return (geteuid() == 0 ? fs.f_bfree : fs.f_bavail) == 0;
}

}  // namespace

std::string WriteFailure(int folder, int err) {
  const std::string reason = std::strerror(err);
  if (err == ENOSPC || DiskFull(folder)) return "the disk is full (" + reason + ")";
  return reason;
}
