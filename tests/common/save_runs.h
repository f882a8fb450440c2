#pragma once
// Saves as the programs run them, for the tests of what a save checks and
// keeps: the check before the work, the save, a page written into a folder,
// and runs as a user who is not root.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/platform/save_target.h"
#include "netpages/page_file.h"
#include "tests/common/child_process.h"

inline const std::function<bool(std::ostream&)> kWriteNew = [](std::ostream& out) {
  out << "new";
  return true;
};

// What the check before the work says of a save to `path`.
inline bool Check(const std::string& path, std::string* error) {
  return cSaveTarget::Open(path, error).has_value();
}

// Checks `path` and saves what `write` writes to it, as a program does.
inline bool SaveTo(const std::string& path, const std::function<bool(std::ostream&)>& write,
                   std::string* error) {
  const std::optional<cSaveTarget> target = cSaveTarget::Open(path, error);
  return target && target->Save(write, error);
}

// WritePageFile into the folder `folder`: "" or the reason it failed.
inline std::string WritePage(const std::string& folder, const std::string& name,
                             std::string_view bytes) {
  const cHeldPlace held{cFd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), folder, "."};
  if (!held.folder.ok()) return "no folder";
  std::string reason;
  return WritePageFile(held, name, bytes, &reason) ? "" : reason;
}

// What `f` returns when run as the user and group 65534 ("nobody"), in a
// child process; only root may switch.
inline std::string RunAsNobody(const std::function<std::string()>& f) {
  return RunInChild([&f] { return BecomeUser(65534, 65534) ? f() : "cannot switch to nobody"; });
}

// What a user who is not root meets: `f` run in a child process, as the
// user 65534 when the test runs as root, else as the test's own user.
inline std::string RunAsOrdinaryUser(const std::function<std::string()>& f) {
  if (geteuid() != 0) return RunInChild(f);
  return RunAsNobody(f);
}

// The permission bits of `path`, set-ID and sticky bits included.
inline mode_t ModeOf(const std::string& path) {
  struct stat st = {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : static_cast<mode_t>(-1);
}
