#include "chain/project_scan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr std::string_view kPathTag = "[PL_]";
constexpr std::string_view kUnitTag = "[UL_]";
constexpr std::string_view kNetEnd = ",CAT:TYPE,VAL:Net,;";

// Appends `bytes` to `start` until it holds the length of a tag.
void KeepStart(std::string_view bytes, std::string* start) {
  const size_t room = kPathTag.size() - std::min(start->size(), kPathTag.size());
  start->append(bytes.substr(0, room));
}

// Keeps the last bytes of the line in `end`, as many as a net line's end.
void KeepEnd(std::string_view bytes, std::string* end) {
  if (bytes.size() >= kNetEnd.size()) {
    end->assign(bytes.substr(bytes.size() - kNetEnd.size()));
    return;
  }
  end->append(bytes);
  if (end->size() > kNetEnd.size()) end->erase(0, end->size() - kNetEnd.size());
}

}  // namespace

void cProjectScan::Add(std::string_view piece) {
  while (!piece.empty()) {
    const size_t feed = piece.find('\n');
    const std::string_view bytes = piece.substr(0, feed);
    KeepStart(bytes, &start_);
    KeepEnd(bytes, &end_);
    if (feed == std::string_view::npos) return;
    EndLine();
    piece.remove_prefix(feed + 1);
  }
}

void cProjectScan::EndLine() {
  if (start_ == kPathTag) ++counts_.paths;
  // A unit line holds its tag and more, so its end never overlaps the tag.
  if (start_ == kUnitTag && end_ == kNetEnd) counts_.has_net = true;
  start_.clear();
  end_.clear();
}

cProjectCounts cProjectScan::End() {
  if (!start_.empty()) EndLine();
  return counts_;
}

cProjectCounts ScanProject(int fd) {
  cProjectScan scan;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    scan.Add(std::string_view(buffer.data(), static_cast<size_t>(n)));
  }
  return scan.End();
}
