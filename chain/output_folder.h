#pragma once
// The output folder OUT_FOLDER: its path walked once by the rule of
// path_walk.h, each folder entered once, and from then on only its open
// descriptor used (the lock, the run's folder, the replace), so the results
// land in the folder so entered even if its path is renamed or swapped
// meanwhile. A folder of the path that sits in a sticky folder that others
// may write must be this user's or that folder's owner's. The folders that
// are missing are made only once every check has passed, and removed again
// (while empty) when the run goes no further.

#include <optional>
#include <string>
#include <vector>

#include "common/platform/path_walk.h"
#include "common/platform/unique_fd.h"

class cOutputFolder {
 public:
  // Walks `given` (taken from the folder `start` when relative) up to its
  // first missing folder, and checks what it found: an existing folder must
  // be one this user may write and read (for the lock), and the folder in
  // which a missing one is to be made one this user may write. Nothing,
  // with the fault (after "the output folder ...") in `*fault`.
  static std::optional<cOutputFolder> Find(const std::string& given, const std::string& start,
                                           std::string* fault);

  // Makes the missing folders of the path and enters the last; false with
  // the fault in `*fault`, and then the folders made are removed again.
  bool Make(std::string* fault);

  // The folder, open for reading and search; valid once Find (and Make,
  // where folders are missing) succeeded.
  int fd() const { return fd_.get(); }
  // Whether folders are still to be made.
  bool missing() const { return !walk_.rest.empty(); }
  // OUT_FOLDER as given, the way messages name it.
  const std::string& shown() const { return given_; }

  // Removes the folders made for OUT_FOLDER, innermost first, while each is
  // still the folder made and empty; tells what became of OUT_FOLDER, for
  // the message of a run that goes no further ("OUT was left as it was").
  std::string Unmake();

 private:
  cOutputFolder(std::string given, std::string start, cFolderWalk walk)
      : given_(std::move(given)), start_(std::move(start)), walk_(std::move(walk)) {}

  // The message "the output folder OUT PROBLEM" (FaultText).
  std::string Fault(const std::string& problem) const;
  std::string WalkFault(const cWalkFailure& failure) const;
  std::string CheckExisting();
  std::string CheckParent() const;

  std::string given_;
  std::string start_;
  cFolderWalk walk_;
  cFd fd_;
  std::vector<cMadeFolder> made_;
};
