#pragma once
// Writing page files. The page writer hands each page to a cPageWriter, so
// tests keep pages in memory and can make a write fail.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform/path_walk.h"
#include "common/platform/save_target.h"
#include "common/status.h"

// Writes `bytes` as the whole file at `path`; on failure returns false with
// the reason in `error`. Called from several threads at once, each time with
// another path.
using cPageWriter =
    std::function<bool(const std::string& path, std::string_view bytes, std::string* error)>;

// The folder that pages are written into, found once by the rules of
// path_walk.h and held by its descriptor until the last page.
class cPageFolder {
 public:
  // Finds the folder of `prefix`, the part of the page paths before their
  // file names ("pages/", or "pages/run1_" for names that begin with
  // "run1_"). A link that the rules refuse on the way fails, with exit code 1
  // and a line naming the prefix and the link. A folder that cannot be found
  // otherwise (missing, no folder, not searchable) is no failure here: each
  // page then fails with that reason, as any page that cannot be written.
  static Status Open(const std::string& prefix, std::optional<cPageFolder>* folder);

  // The writer of the pages whose paths begin with the prefix: each page is
  // written whole into the folder by WritePageFile, which
  // refuses another user's page in a shared folder. It must not outlive
  // this folder.
  cPageWriter Writer() const;

 private:
  struct cFound {
    std::optional<cHeldPlace> place;
    int err = 0;  // why it was not found
  };

  cPageFolder(size_t name_start, cFound found)
      : name_start_(name_start), found_(std::move(found)) {}

  size_t name_start_;  // where the file name begins in a page's path
  cFound found_;
};

// Writes `bytes` whole as the page file `name` in the held folder `folder`,
// replacing what is there (a file, a link, a FIFO: never written through or
// opened), without syncing; but not another user's entry in a shared folder
// (OthersFileRefusal in save_checks.h). The file gets what a new file in
// that folder gets. True, or false with the reason (without a path) in
// `*reason`, and then `name` is left as it was. Several threads may call it
// at once.
bool WritePageFile(const cHeldPlace& folder, const std::string& name, std::string_view bytes,
                   std::string* reason);
