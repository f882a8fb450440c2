/*
 * Finds the page folder once and writes each page into it by file name. Open keeps either the held
 * folder or the errno of the failed lookup, so only a refused link fails here. Writer cuts the
 * folder part off each path and either calls WritePageFile or reports that errno. WritePageFile
 * checks the owner of an existing entry, without following a link, before it writes a new file and
 * lands it under the name.
 */
#include "netpages/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/platform/fd_writer.h"
#include "common/platform/new_file.h"
#include "common/platform/save_checks.h"

Status cPageFolder::Open(const std::string& prefix, std::optional<cPageFolder>* folder) {
  // Without a '/', npos + 1 wraps to 0: "pages/run1_" gives 6 and the folder "pages/", while
  // "run1_" gives 0 and ".".
  const size_t name_start = prefix.rfind('/') + 1;  // 0 without a folder part
  const std::string path = name_start == 0 ? "." : prefix.substr(0, name_start);
  cWalkFailure failure;
  cFound found{FindWriteFolder(path, &failure), failure.err};
  if (failure.refused()) {
    return Status::Error(kExitInputError, "cannot write page files " + failure.Text(path) + "\n");
  }
  folder->emplace(cPageFolder(name_start, std::move(found)));
  return Status::Ok();
}

cPageWriter cPageFolder::Writer() const {
  return [this](const std::string& path, std::string_view bytes, std::string* error) {
    if (found_.place) return WritePageFile(*found_.place, path.substr(name_start_), bytes, error);
    *error = std::strerror(found_.err);
    return false;
  };
}

bool WritePageFile(const cHeldPlace& folder, const std::string& name, std::string_view bytes,
                   std::string* reason) {
  const int at = folder.folder.get();
  struct stat st;
  if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    *reason = OthersFileRefusal(at, folder.folder_path, st.st_uid);
    if (!reason->empty()) return false;
  }
  cNewFile file(at, 0666);
  int err = file.ok() ? WriteAllBytes(file.fd(), bytes) : errno;
  if (err == 0 && !file.Land(name)) err = errno;
  if (err != 0) *reason = std::strerror(err);
  return err == 0;
}
