/*
 * Makes the run's log as a new file and writes each line with its line end. The file is open for
 * reading too, so Tail can read its end back with pread at given offsets while every write still
 * goes to the end.
 */
#include "chain/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/platform/fd_writer.h"

std::optional<cRunLog> cRunLog::Make(int folder) {
  // O_EXCL and O_NOFOLLOW refuse a run.log that is already there, a link included, so the log is
  // always a file made here.
  cFd fd(openat(folder, "run.log", O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0666));
  if (!fd.ok()) return std::nullopt;
  return cRunLog(std::move(fd));
}

int cRunLog::Heading(const std::string& program, const std::vector<std::string>& args) const {
  std::string line = "== " + program + " ";
  for (size_t i = 0; i < args.size(); ++i) line += (i > 0 ? " " : "") + args[i];
  return Append(line);
}

int cRunLog::Append(std::string_view line) const {
  return WriteAllBytes(fd_.get(), std::string(line) + "\n");
}

// Reads back from the end in blocks until it holds `count` line ends before
// the last line's, so a long log costs no more than its end.
std::vector<std::string> cRunLog::Tail(size_t count) const {
  struct stat st;
  if (count == 0 || fstat(fd_.get(), &st) != 0) return {};
  constexpr off_t kBlock = 4096;
  std::string end;
  off_t at = st.st_size;
  // Example: count 2 and a log "a\nb\nc\n" read in one block give the lines a, b and c, then b and
  // c.
  while (at > 0 && std::count(end.begin(), end.end(), '\n') <= static_cast<ptrdiff_t>(count)) {
    const off_t size = std::min(kBlock, at);
    std::string block(static_cast<size_t>(size), '\0');
    // A short or failed read ends the reading; the lines already read are still told.
    if (pread(fd_.get(), block.data(), block.size(), at - size) != size) break;
    end.insert(0, block);
    at -= size;
  }
  if (end.empty()) return {};
  if (end.back() == '\n') end.pop_back();
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t feed = end.find('\n', start);
    lines.push_back(end.substr(start, feed - start));
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  if (at > 0) lines.erase(lines.begin());  // the line that the first block cut
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<ptrdiff_t>(count));
  return lines;
}
