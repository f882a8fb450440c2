#include "common/section_lines.h"

#include <algorithm>
#include <cassert>

#include "common/changed_while_read.h"
#include "common/parallel.h"

namespace {

// The length of the line that starts `rest`, its line feed included.
size_t WholeLineLength(std::string_view rest) {
  const size_t feed = rest.find('\n');
  return feed == std::string_view::npos ? rest.size() : feed + 1;
}

// The item text of `whole`, a line of the section tagged `tag` with its line
// end if any. Add took only lines longer than the tag that begin with it;
// the same bytes cut again show that still, unless they changed since.
std::string_view ItemText(std::string_view whole, std::string_view tag) {
  const std::string_view line = WithoutLineEnd(whole);
  if (line.size() <= cSectionLines::kTagLength || line.substr(0, tag.size()) != tag) {
    throw cChangedWhileRead();
  }
  return line.substr(cSectionLines::kTagLength);
}

}  // namespace

std::string_view WithoutLineEnd(std::string_view whole) {
  if (whole.empty() || whole.back() != '\n') return whole;
  whole.remove_suffix(1);
  if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
  return whole;
}

cSectionLines::cSectionLines(std::string_view tag) {
  assert(tag.size() == kTagLength);
  std::copy_n(tag.data(), kTagLength, tag_.begin());
}

void cSectionLines::Add(std::string_view whole) {
  if (!runs_.empty()) {
    std::string_view& last = runs_.back();
    if (last.data() + last.size() == whole.data()) {
      last = std::string_view(last.data(), last.size() + whole.size());
      return;
    }
  }
  runs_.push_back(whole);
}

void cSectionLines::Append(const cSectionLines& later) {
  assert(later.tag() == tag());
  for (std::string_view run : later.runs_) Add(run);
}

std::vector<std::string_view> SplitAtLines(std::string_view text, size_t pieces) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t k = 1; k < pieces && start < text.size(); ++k) {
    const size_t share = std::max(text.size() / pieces * k, start);
    const size_t feed = text.find('\n', share);
    if (feed == std::string_view::npos) break;
    parts.push_back(text.substr(start, feed + 1 - start));
    start = feed + 1;
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

cSectionLines::const_iterator::const_iterator(const std::string_view* run,
                                              const std::string_view* end, std::string_view tag)
    : run_(run), end_(end), tag_(tag) {
  if (run_ != end_) rest_ = *run_;
  Cut();
}

cSectionLines::const_iterator& cSectionLines::const_iterator::operator++() {
  if (rest_.empty() && ++run_ != end_) rest_ = *run_;
  Cut();
  return *this;
}

// Takes the next line off `rest_`; at the end of the runs `rest_` stays empty.
void cSectionLines::const_iterator::Cut() {
  if (run_ == end_) {
    rest_ = {};
    line_ = {};
    return;
  }
  const size_t length = WholeLineLength(rest_);
  line_ = ItemText(rest_.substr(0, length), tag_);
  rest_.remove_prefix(length);
}

size_t cSectionLines::bytes() const {
  size_t total = 0;
  for (std::string_view run : runs_) total += run.size();
  return total;
}

size_t cSectionLines::CountLines() const {
  size_t lines = 0;
  for (std::string_view run : runs_) {
    lines += static_cast<size_t>(std::count(run.begin(), run.end(), '\n'));
    if (run.back() != '\n') ++lines;
  }
  return lines;
}

// The item text of the line that starts `rest`.
std::string_view cSectionLines::FirstLine(std::string_view rest) const {
  return ItemText(rest.substr(0, WholeLineLength(rest)), tag());
}

std::string_view cSectionLines::LineAt(cPlace at) const {
  return FirstLine(runs_[at.run].substr(at.offset));
}

// The line before the one at `at`, which is not the first line.
std::string_view cSectionLines::LineBefore(cPlace at) const {
  if (at.offset == 0) {
    const std::string_view run = runs_[at.run - 1];
    const size_t feed = run.rfind('\n', run.size() - 2);
    return FirstLine(run.substr(feed == std::string_view::npos ? 0 : feed + 1));
  }
  const std::string_view run = runs_[at.run];
  const size_t feed = at.offset >= 2 ? run.rfind('\n', at.offset - 2) : std::string_view::npos;
  return FirstLine(run.substr(feed == std::string_view::npos ? 0 : feed + 1));
}

// The place of the first line that starts at byte `byte` of the lines or
// later; {runs, 0} when there is none.
cSectionLines::cPlace cSectionLines::FirstLineFrom(size_t byte) const {
  for (size_t r = 0; r < runs_.size(); ++r) {
    const std::string_view run = runs_[r];
    if (byte >= run.size()) {
      byte -= run.size();
      continue;
    }
    if (byte == 0 || run[byte - 1] == '\n') return {r, byte};
    const size_t feed = run.find('\n', byte);
    if (feed != std::string_view::npos && feed + 1 < run.size()) return {r, feed + 1};
    byte = 0;
  }
  return {runs_.size(), 0};
}

// Moves `at` to the next line; false at the end of the lines.
bool cSectionLines::NextLine(cPlace* at) const {
  const std::string_view run = runs_[at->run];
  const size_t feed = run.find('\n', at->offset);
  if (feed != std::string_view::npos && feed + 1 < run.size()) {
    at->offset = feed + 1;
    return true;
  }
  *at = {at->run + 1, 0};
  return at->run < runs_.size();
}

// The lines from `from` up to, not including, `to`.
cSectionLines cSectionLines::Between(cPlace from, cPlace to) const {
  cSectionLines part(tag());
  for (size_t r = from.run; r <= to.run && r < runs_.size(); ++r) {
    const size_t begin = r == from.run ? from.offset : 0;
    const size_t end = r == to.run ? to.offset : runs_[r].size();
    if (end > begin) part.runs_.push_back(runs_[r].substr(begin, end - begin));
  }
  return part;
}

std::vector<cSectionLines> cSectionLines::SplitForReaders(const CutTest& may_cut) const {
  return Split(ReaderCount(bytes()), may_cut);
}

// Each cut is searched from its even share or from the line after the last
// cut, whichever is later, so the whole search reads each line at most once.
std::vector<cSectionLines> cSectionLines::Split(size_t pieces, const CutTest& may_cut) const {
  const size_t total = bytes();
  const cPlace end{runs_.size(), 0};
  std::vector<cSectionLines> parts;
  cPlace from{0, 0};
  for (size_t k = 1; k < pieces && from.run < runs_.size(); ++k) {
    cPlace at = FirstLineFrom(total / pieces * k);
    // No line starts at or after the share (it falls inside the last line):
    // no later cut either.
    if (at.run == runs_.size()) break;
    if (at.run < from.run || (at.run == from.run && at.offset <= from.offset)) {
      at = from;
      if (!NextLine(&at)) break;
    }
    while (!may_cut(LineBefore(at), LineAt(at))) {
      if (!NextLine(&at)) break;
    }
    if (at.run == runs_.size()) break;
    parts.push_back(Between(from, at));
    from = at;
  }
  if (from.run < runs_.size()) parts.push_back(Between(from, end));
  return parts;
}
