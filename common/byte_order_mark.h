#pragma once
// The UTF-8 byte-order mark, which editors on some systems write before the
// first line of a text file. Every reader of a text input (netlist, table,
// tagged file, project) parses what follows it, so a file saved with the
// mark reads as the same file without it. Nothing the programs write
// carries one, and a file echoed as bytes keeps it.

#include <string_view>

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `text` without the byte-order mark at its start; all of `text` when it
// does not begin with one. One mark is skipped, and only there. The view
// points into `text`.
std::string_view SkipByteOrderMark(std::string_view text);
