#pragma once
// The run's own folder: ".chain-" and six letters and digits, made right
// inside the output folder (so on its file system, where the results can
// replace the old ones by renames), entered once by its descriptor and
// named by it from then on. Another user who may write the output folder
// (a team's folder) may swap the new folder before it is entered; the
// folder entered must therefore be this user's, new and empty, open to no
// one else, right inside the output folder under its name, or nothing runs.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/unique_fd.h"

// Why no run folder was entered.
struct cRunFolderFailure {
  int make_error = 0;  // the system's error number of making it
  std::string name;    // else the folder made was swapped: its name
};

class cRunFolder {
 public:
  // Makes and enters the run's folder in the output folder `out` (an open
  // descriptor). `between` runs after it is made and before it is entered,
  // with its name (tests swap it there).
  static std::optional<cRunFolder> Make(
      int out, cRunFolderFailure* failure,
      const std::function<void(const std::string&)>& between = nullptr);

  // The folder, open for reading and search.
  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }

  // Removes the folder whole: what it holds, then the folder itself by its
  // name in `out`, while that name still holds it. Nothing is removed
  // outside it. `shown` (its path in messages), `stop` and `failures` as
  // EmptyFolder takes them (tree_removal.h). True when it is gone.
  bool Remove(int out, const std::string& shown, const std::function<bool()>& stop,
              std::vector<std::string>* failures) const;

  // Whether `out` still holds this folder under its name.
  bool StillIn(int out) const;

 private:
  cRunFolder(cFd fd, std::string name, dev_t dev, ino_t ino)
      : fd_(std::move(fd)), name_(std::move(name)), dev_(dev), ino_(ino) {}

  cFd fd_;
  std::string name_;
  dev_t dev_;
  ino_t ino_;
};
