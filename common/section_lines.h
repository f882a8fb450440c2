#pragma once
// cSectionLines holds the lines of one section of the project file: the item
// texts after the five-byte tag, in file order. The section's lines usually
// stand together, so they are kept as runs of whole lines of the file text
// (one run per block of consecutive lines) and cut into lines while they are
// read, instead of holding one view per line of a file of a million lines.
//
// The lines stay in the file's bytes, which another process may change
// meanwhile (the file is mapped): every line cut again is checked against
// what Add was told of it, and one that no longer holds (shorter than a tag
// or not beginning with the section's) ends the reading with
// cChangedWhileRead (changed_while_read.h), never with a view out of bounds.

#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string_view>
#include <vector>

class cSectionLines {
 public:
  static constexpr size_t kTagLength = 5;

  // The lines of the section whose lines begin with `tag`, kTagLength bytes.
  explicit cSectionLines(std::string_view tag);

  // Adds the line `whole` (as the file holds it, with its line end if any),
  // which is longer than the tag without its line end and begins with it.
  // The views point into the file text.
  void Add(std::string_view whole);
  // Adds the lines of `later`, of the same section, which come after these
  // in the file.
  void Append(const cSectionLines& later);

  std::string_view tag() const { return {tag_.data(), tag_.size()}; }
  bool empty() const { return runs_.empty(); }
  // The bytes of all lines, tags and line ends included.
  size_t bytes() const;
  // The number of lines.
  size_t CountLines() const;

  // Whether the lines may be cut between `prev` and `line` (item texts, as
  // the iterator gives them).
  using CutTest = std::function<bool(std::string_view prev, std::string_view line)>;
  // The lines cut into at most `pieces` consecutive groups of about equal
  // bytes, for readers that parse the groups apart. Each cut is placed at
  // the first line, from the even share on, that `may_cut` accepts; no
  // group is empty. Reading the groups one after the other gives the lines.
  // Throws cChangedWhileRead as the iterator does.
  std::vector<cSectionLines> Split(size_t pieces, const CutTest& may_cut) const;
  // Split into as many groups as threads should read these lines.
  std::vector<cSectionLines> SplitForReaders(const CutTest& may_cut = AnyLine) const;
  static bool AnyLine(std::string_view, std::string_view) { return true; }

  // The lines as a text-mode reader sees them (a carriage return before the
  // line feed dropped), tags cut off. Throws cChangedWhileRead at a line
  // that is no line of this section any more.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    const_iterator(const std::string_view* run, const std::string_view* end, std::string_view tag);
    std::string_view operator*() const { return line_; }
    const_iterator& operator++();
    bool operator==(const const_iterator& other) const {
      return run_ == other.run_ && rest_.data() == other.rest_.data();
    }

   private:
    void Cut();
    const std::string_view* run_;
    const std::string_view* end_;
    std::string_view tag_;
    std::string_view rest_;  // the lines of the run after the current one
    std::string_view line_;
  };
  const_iterator begin() const { return {runs_.data(), runs_.data() + runs_.size(), tag()}; }
  const_iterator end() const {
    return {runs_.data() + runs_.size(), runs_.data() + runs_.size(), tag()};
  }

 private:
  struct cPlace {
    size_t run;
    size_t offset;  // of a line's start in the run
  };
  std::string_view FirstLine(std::string_view rest) const;
  std::string_view LineAt(cPlace at) const;
  std::string_view LineBefore(cPlace at) const;
  cPlace FirstLineFrom(size_t byte) const;
  bool NextLine(cPlace* at) const;
  cSectionLines Between(cPlace from, cPlace to) const;

  std::array<char, kTagLength> tag_;
  std::vector<std::string_view> runs_;
};

// The text of the line `whole` without its line end: the line feed and a
// carriage return just before it.
std::string_view WithoutLineEnd(std::string_view whole);

// `text` cut after line feeds into at most `pieces` consecutive parts of
// about equal size; none is empty.
std::vector<std::string_view> SplitAtLines(std::string_view text, size_t pieces);
