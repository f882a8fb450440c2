#pragma once
// A new file in a folder held by its descriptor, which takes the place of a
// name in that folder only when it is complete: its bytes are written first,
// then it is renamed over the name, so the name always holds the old file or
// the whole new one, and whatever was there (a link, a FIFO) is replaced,
// never written through.
//
// Where the file system can, the file has no name at all while it is
// written (O_TMPFILE): no one else can open it, and nothing of it is left
// when the process ends in any way. Only to be renamed it gets a short name
// of its own, ".qm-" and six letters and digits, and so does the file on a
// file system that cannot make an unnamed one, for its whole life. While it
// has such a name it is listed in flight (files_in_flight.h).

#include <sys/types.h>

#include <string>

#include "common/platform/unique_fd.h"

class cNewFile {
 public:
  // Whether the file may be made without a name. Tests choose kNamedOnly
  // to run the way of a file system that cannot.
  enum class cNaming { kUnnamedFirst, kNamedOnly };

  // Makes the file in `folder`, which must stay open while this lives, with
  // `mode` less the umask, or as the folder's default ACL gives. Check ok();
  // errno and failure() tell why it failed.
  explicit cNewFile(int folder, mode_t mode, cNaming naming = cNaming::kUnnamedFirst);
  cNewFile(const cNewFile&) = delete;
  cNewFile& operator=(const cNewFile&) = delete;
  // Removes the file unless it landed.
  ~cNewFile();

  bool ok() const { return fd_.ok(); }
  // The open file, for its bytes, owner and mode.
  int fd() const { return fd_.get(); }

  // Closes the file and renames it over `name` in the folder; false with
  // errno and failure() set, and then the file is removed and `name` left as
  // it was.
  bool Land(const std::string& name);

  // The step that failed and the system's error number.
  struct cFailure {
    enum class cStep {
      kNone,
      kRandomSource,  // the random source for its own name
      kMake,          // making the file or its own name in the folder
      kClose,         // closing it (a full quota may show only here)
      kRename,        // renaming it over the target's name
    };
    cStep step = cStep::kNone;
    int err = 0;
  };
  const cFailure& failure() const { return failure_; }

 private:
  bool GiveName();
  void Forget();
  bool Fail(cFailure::cStep step);

  int folder_;
  cFd fd_;
  std::string name_;  // its own name, once it has one
  size_t entry_;
  cFailure failure_;
};
