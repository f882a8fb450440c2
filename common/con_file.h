#pragma once
// The connection section "[CL_]" of the project file (cCon2File).
//
// One line per connection whose keyA is not empty: KEY_A and KEY_B as they
// stand (even empty), CON_A and CON_B (the "KEY" of each resolved end, only
// when set; never read back) and AGAIN. Loaded connections hold their keys
// only; loading links their ends afterwards.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "common/changed_while_read.h"
#include "common/connection.h"
#include "common/section_lines.h"

class cCon2File {
 public:
  static void Text(std::ostream& out, const cConList& cons, std::string_view tag);
  // The same bytes, formatted on several threads in pieces of
  // `cons_per_piece` connections.
  static void Text(std::ostream& out, const cConList& cons, std::string_view tag,
                   size_t cons_per_piece);
  // Appends one connection per line to `out` (ends unset, mark false).
  // Throws cChangedWhileRead when the lines' bytes change under it;
  // `between` is called between its passes over them.
  static void Load(const cSectionLines& lines, cConList& out, const cBetweenPasses& between = {});
  // The connection of one line's item text. An item without ":" carries
  // the name of the item before it, so a key holding "," reads back as its
  // text after the last ",".
  static cCon _1Gyo2Con(std::string_view items);
};

// "true" or "false".
const std::string& Bool2String(bool b);
