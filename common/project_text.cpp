#include "common/project_text.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/byte_order_mark.h"
#include "common/keywords.h"
#include "common/section_lines.h"

namespace {

constexpr size_t kTagLength = cSectionLines::kTagLength;

// The whole of `text`, judged.
cProjectTextCheck Checked(std::string_view text) {
  cProjectTextCheck check;
  check.Add(text);
  check.End();
  return check;
}

}  // namespace

size_t SectionOfTag(std::string_view tag) {
  const std::string* const tags[kSectionCount] = {&kw::TagPP, &kw::TagFL, &kw::TagUL, &kw::TagCL,
                                                  &kw::TagPL, &kw::TagRL, &kw::TagARL};
  for (size_t i = 0; i < kSectionCount; ++i) {
    if (tag == *tags[i]) return i;
  }
  return kSectionCount;
}

// The bytes of a byte-order mark are held back until the mark is whole, and
// given to Scan when they turn out to be text.
void cProjectTextCheck::Add(std::string_view piece) {
  while (!after_mark_ && !piece.empty()) {
    if (piece.front() != kByteOrderMark[mark_bytes_]) {
      after_mark_ = true;
      Scan(kByteOrderMark.substr(0, mark_bytes_));
      break;
    }
    piece.remove_prefix(1);
    after_mark_ = ++mark_bytes_ == kByteOrderMark.size();
  }
  Scan(piece);
}

void cProjectTextCheck::End() {
  if (after_mark_) return;
  after_mark_ = true;
  Scan(kByteOrderMark.substr(0, mark_bytes_));
}

// Each line is judged once its first bytes are in; the rest of it is only
// searched for its line feed.
void cProjectTextCheck::Scan(std::string_view bytes) {
  if (only_blanks_ && bytes.find_first_not_of(" \t\r\n") != std::string_view::npos) {
    only_blanks_ = false;
  }
  while (!found_ && !bytes.empty()) {
    const size_t feed = bytes.find('\n');
    if (line_.size() < kTagLength) {
      line_.append(bytes.substr(0, std::min(feed, kTagLength - line_.size())));
      found_ = line_.size() == kTagLength && SectionOfTag(line_) < kSectionCount;
    }
    if (feed == std::string_view::npos) return;
    line_.clear();
    bytes.remove_prefix(feed + 1);
  }
}

bool HasProjectLine(std::string_view text) { return Checked(text).has_project_line(); }

bool IsProjectText(std::string_view text) { return Checked(text).may_be_a_project(); }

bool FileMayBeAProject(int fd) {
  cProjectTextCheck check;
  char buffer[1 << 16];
  while (!check.has_project_line()) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;
    if (n == 0) break;
    check.Add(std::string_view(buffer, static_cast<size_t>(n)));
  }
  check.End();
  return check.may_be_a_project();
}
