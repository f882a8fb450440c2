#pragma once
// The line grammar that every section of the project file shares.
//
// A line is a five-byte section tag, then items, then ";" and a line end. An
// item is a field name, ":", the value and ",". Values are written as held,
// without quoting; an empty value of a unit line is written as "NON" (and
// reads back as the text "NON"). Reading cuts items at each ","; the tail
// after the last "," (normally ";") is never an item.

#include <charconv>
#include <ostream>
#include <string>
#include <string_view>

// Calls `f(item)` for every item of a line's item text, in order.
template <typename F>
void ForEachItem(std::string_view items, F&& f) {
  size_t start = 0;
  for (size_t comma; (comma = items.find(',', start)) != std::string_view::npos;) {
    f(items.substr(start, comma - start));
    start = comma + 1;
  }
}

// `text` without any of `bytes`: a view of `text` itself when it holds none
// (the common case), else of `*scratch`, which receives the cleaned copy.
std::string_view WithoutBytes(std::string_view text, std::string_view bytes, std::string* scratch);

// Calls `f(name, value)` for the pairs of a unit-style item: the item split
// at its first ":" into a name (every tab and blank removed) and a value
// (every tab removed), then the value split again at its first ":" into a
// further pair, and so on until no ":" is left. An item without ":" gives
// nothing. So a value may hold ":", but every text after a ":" inside it is
// also tried as a pair. The views are valid during the call of `f` only.
template <typename F>
void ForEachPair(std::string_view item, F&& f) {
  size_t colon = item.find(':');
  if (colon == std::string_view::npos) return;
  std::string name_scratch, value_scratch;
  // The value is cleaned once; the texts split off it hold no tab.
  std::string_view value = WithoutBytes(item.substr(colon + 1), "\t", &value_scratch);
  std::string_view name = WithoutBytes(item.substr(0, colon), "\t ", &name_scratch);
  for (;;) {
    f(name, value);
    colon = value.find(':');
    if (colon == std::string_view::npos) return;
    name = WithoutBytes(value.substr(0, colon), " ", &name_scratch);
    value = value.substr(colon + 1);
  }
}

namespace line_format_detail {

// The first `c` in `text`, or npos. A plain loop: items are short, and there
// a call of memchr per item costs more than the scan.
inline size_t FindShort(std::string_view text, char c) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

// ForEachPair of an item that holds no tab and no blank: nothing to clean.
template <typename F>
void ForEachCleanPair(std::string_view item, F&& f) {
  size_t colon = FindShort(item, ':');
  while (colon != std::string_view::npos) {
    const std::string_view name = item.substr(0, colon);
    item.remove_prefix(colon + 1);
    colon = FindShort(item, ':');
    f(name, item);
  }
}

}  // namespace line_format_detail

// ForEachItem with ForEachPair on each item: the pairs of a whole line, in
// one scan of its bytes. An item without any tab or blank, as written items
// are, skips the cleaning.
template <typename F>
void ForEachLinePair(std::string_view items, F&& f) {
  size_t start = 0;
  bool clean = true;
  for (size_t i = 0; i < items.size(); ++i) {
    const char c = items[i];
    if (c == ',') {
      const std::string_view item = items.substr(start, i - start);
      if (clean) {
        line_format_detail::ForEachCleanPair(item, f);
      } else {
        ForEachPair(item, f);
      }
      start = i + 1;
      clean = true;
    } else if (c == '\t' || c == ' ') {
      clean = false;
    }
  }
}

// Writers build each line (or each unit's lines) in a string and hand it to
// the stream at once: streaming every item separately costs more than the
// formatting itself on large projects.
//
// The decimal text of a number, made without an allocation (numbers are
// written on every line).
class DecimalText {
 public:
  explicit DecimalText(int num) : end_(std::to_chars(digits_, digits_ + sizeof digits_, num).ptr) {}
  std::string_view view() const { return std::string_view(digits_, end_ - digits_); }

 private:
  char digits_[12];
  char* end_;
};

// Appends the item `name:value,`, with "NON" for an empty value.
void AppendItem(std::string* line, std::string_view name, std::string_view value);
// Appends the item `name:value,` as it stands, even when `value` is empty.
void AppendRawItem(std::string* line, std::string_view name, std::string_view value);
// Appends the last item of a unit line, `name:value,;` and a line end, with
// "NON" for an empty value.
void AppendLastItem(std::string* line, std::string_view name, std::string_view value);

// Collects lines in one text and hands it to the stream in large pieces, the
// rest when it ends: a stream call per line costs more than its formatting.
class cLineWriter {
 public:
  explicit cLineWriter(std::ostream& out) : out_(out) {}
  cLineWriter(const cLineWriter&) = delete;
  cLineWriter& operator=(const cLineWriter&) = delete;
  ~cLineWriter() { Flush(); }

  // The text to append the next line to.
  std::string& text() { return text_; }
  // Call after each line: writes the text once it is large.
  void EndLine() {
    if (text_.size() >= kFlushSize) Flush();
  }

 private:
  static constexpr size_t kFlushSize = 1 << 16;
  void Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }
  std::ostream& out_;
  std::string text_;
};
