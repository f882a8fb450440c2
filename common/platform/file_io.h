#pragma once
// The file seam of the programs' readers: whole-file reads in the two modes
// the readers use. Writing files is save_target.h's.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/guarded_mapping.h"
#include "common/platform/unique_fd.h"

// The reason of a file that is no regular file (a folder, a FIFO, a device).
inline constexpr std::string_view kNotARegularFile = "not a regular file";

// Why a file could not be read.
struct cReadFailure {
  bool missing = false;  // nothing exists at the path
  std::string reason;    // the system's reason, kNotARegularFile,
                         // "changed while it was read" or the link rule's
  bool refused = false;  // a link on the path was refused (path_walk.h)
  int err = 0;           // the system's error number behind the reason, if any
};

// The bytes of the file at `path`, or nothing when it cannot be read (a
// missing file, a folder, no permission, a read error, a link on the path
// that the rules of path_walk.h refuse), with the reason in `*failure` when
// given. Only regular files are read: a FIFO or a device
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

  cFileView(cFileView&& other) noexcept = default;
  cFileView& operator=(cFileView&&) = delete;
  cFileView(const cFileView&) = delete;

  std::string_view bytes() const { return map_ ? map_->bytes() : std::string_view(copy_); }
  // Whether bytes() held the file as it is, from its opening to now, as
  // ReadFileBytes checks it; false with the reason in `*failure`: "changed
  // while it was read", or the system's reason where a mapped page could
  // not be read.
  bool Unchanged(cReadFailure* failure) const;

 private:
  cFileView() = default;
  cFd fd_;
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
