#pragma once
// Telling a project file from another program's input (a netlist, a table,
// a tagged file) by its text, for the input and for an output to replace.
//
// A project line is a line that begins with a section tag: "[PP_]",
// "[FL_]", "[UL_]", "[CL_]", "[PL_]", "[RL_]" or "[ARL]", whatever follows
// it (also nothing, as in a file of bare tags). A text may be a project when
// it holds a project line, or nothing but blanks, tabs, carriage returns and
// line feeds (a new project may start as one line end). A UTF-8 byte-order
// mark (EF BB BF) at the start of the text is not part of it.

#include <cstddef>
#include <string>
#include <string_view>

// The number of the project's sections.
inline constexpr size_t kSectionCount = 7;

// The section whose tag is `tag`, by its place in the load order "[PP_]",
// "[FL_]", "[UL_]", "[CL_]", "[PL_]", "[RL_]", "[ARL]"; kSectionCount for
// none.
size_t SectionOfTag(std::string_view tag);

// Judges a text given piece by piece, holding only the start of the line
// being read, so that a file of any size is judged in little memory.
class cProjectTextCheck {
 public:
  // Takes the next piece of the text.
  void Add(std::string_view piece);
  // Ends the text; the answers below hold after it.
  void End();

  bool has_project_line() const { return found_; }
  bool may_be_a_project() const { return found_ || only_blanks_; }

 private:
  void Scan(std::string_view bytes);

  size_t mark_bytes_ = 0;    // bytes of a byte-order mark held so far
  bool after_mark_ = false;  // the start of the text is behind us
  std::string line_;         // the first bytes of the line being read
  bool found_ = false;
  bool only_blanks_ = true;
};

// Whether `text` holds a project line.
bool HasProjectLine(std::string_view text);

// Whether `text` may be a project file.
bool IsProjectText(std::string_view text);

// Whether the open file `fd` may be a project file, read from where it
// stands until a project line comes or the file ends. A file that cannot be
// read is not judged: true.
bool FileMayBeAProject(int fd);
