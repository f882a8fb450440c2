#include "common/section_lines.h"

std::string_view WithoutLineEnd(std::string_view whole) {
  if (whole.empty() || whole.back() != '\n') return whole;
  whole.remove_suffix(1);
  if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
  return whole;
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

cSectionLines::const_iterator::const_iterator(const std::string_view* run,
                                              const std::string_view* end)
    : run_(run), end_(end) {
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
  const size_t feed = rest_.find('\n');
  const size_t length = feed == std::string_view::npos ? rest_.size() : feed + 1;
  line_ = WithoutLineEnd(rest_.substr(0, length)).substr(kTagLength);
  rest_.remove_prefix(length);
}
