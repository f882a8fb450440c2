#pragma once
// The file seam of the programs: whole-file reads in the two modes the
// readers use, and the atomic write of a file that must never be left half
// written.

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/guarded_mapping.h"

// Why a file could not be read.
struct cReadFailure {
  bool missing = false;  // nothing exists at the path
  std::string reason;    // the system's reason, "not a regular file" or
                         // "changed while it was read"
};

// The bytes of the file at `path`, or nothing when it cannot be read (a
// missing file, a folder, no permission, a read error), with the reason in
// `*failure` when given. Only regular files are read: a FIFO or a device
// is refused at once instead of blocking or reading without end. A file
// that another process changes while it is read (cut, grown, rewritten:
// its size or change times differ afterwards, or its bytes are not its
// size) fails too, never giving part of one version.
std::optional<std::string> ReadFileBytes(const std::string& path, cReadFailure* failure = nullptr);

// The bytes of a whole regular file, mapped into memory (read into memory
// where the file cannot be mapped). Loading a large project reads it once
// this way, without copying it. Another process may change the file while
// its bytes are used: a cut gives no crash but zeros (cGuardedMapping), so
// the owner asks Unchanged() once it has used the bytes.
class cFileView {
 public:
  // The file at `path`, or nothing when it cannot be opened or read, as
  // ReadFileBytes says; whether it changed tells Unchanged().
  static std::optional<cFileView> Open(const std::string& path, cReadFailure* failure = nullptr);

  cFileView(cFileView&& other) noexcept;
  cFileView& operator=(cFileView&&) = delete;
  cFileView(const cFileView&) = delete;
  ~cFileView();

  std::string_view bytes() const { return map_ ? map_->bytes() : std::string_view(copy_); }
  // Whether bytes() held the file as it is, from its opening to now, as
  // ReadFileBytes checks it; false with the reason in `*failure`: "changed
  // while it was read", or the system's reason where a mapped page could
  // not be read.
  bool Unchanged(cReadFailure* failure) const;

 private:
  cFileView() = default;
  int fd_ = -1;
  struct stat opened_ = {};  // the file's status when it was opened
  std::optional<cGuardedMapping> map_;
  std::string copy_;
};

// Calls `f(line)` for every line of `text` as SplitTextLines gives them.
template <typename F>
void ForEachTextLine(std::string_view text, F&& f) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool has_feed = end != std::string_view::npos;
    if (!has_feed) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (has_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    start = end + 1;
  }
}

// Splits `text` into lines at each line feed, as a text-mode reader sees
// them: a carriage return directly before the line feed is dropped, and a
// last line without a line feed still counts. The views point into `text`.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// Writes all of `bytes` to the open file `fd`, again after an interrupted
// call. Returns 0, or the system's error number (EIO for a write that takes
// no bytes, which would never end).
int WriteAllBytes(int fd, std::string_view bytes);

// Checks, without writing anything, that WriteFileAtomically could write
// `path`: its symbolic links may be followed, after them it is a regular
// file that may be written or nothing, and its folder exists, takes new
// files and lets the process replace that file. False with the path and the
// reason in `error`, the same text the write would give.
bool CheckWriteTarget(const std::string& path, std::string* error);

// Writes a file through `write` into a new file in the folder of `path`
// and renames it over `path` once `write` returned true and the file's
// bytes were synced to the disk; the folder is synced after the rename, so
// a power cut leaves the old file or the new one. Before its first byte the
// new file, made readable by its owner alone, gets the owner, group and
// mode of the one it replaces (where the process may give them: as root
// both, else the group for a member of it; a mode that cannot be set fails
// the write), or 0666 less the umask for a new file. `path` is replaced by
// name: another hard link to the old file keeps the old bytes. A symbolic
// link at `path` is followed (also to a target that does not exist yet) and
// stays a link, but for an open descriptor's name (a link in /proc, such as
// /dev/stdout) and another user's link in a sticky, world-writable folder,
// which are refused. What CheckWriteTarget refuses fails and is left as it
// is. On failure, also when `write` throws, the new file is removed and the
// target left as it was (unless only the folder's sync failed: then the
// target already holds the new bytes); false is returned with the path and
// the reason in `error`. A signal that ends the process removes the new
// file (files_in_flight.h).
bool WriteFileAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write,
                         std::string* error);

// The mode an ordinary create gives a new file: 0666 less the umask. The
// umask is read (from /proc), never set, so threads may make files at once;
// where it cannot be read, 0600. A writer of many files reads it once.
mode_t NewFileMode();

// Writes `bytes` whole to a new file in the folder of `path` and renames it
// over `path`, without syncing: whatever was at `path` (a symbolic or hard
// link, a FIFO, a device) is replaced, never written through or opened, and
// a failed write leaves it as it was and no new file. The new file is made
// readable by its owner alone and gets `mode` before its first byte. Returns
// 0, or the system's error number. Several threads may call it at once. A
// signal that ends the process removes the new file (files_in_flight.h).
int ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode);
