#pragma once
// The line level of the tagged text file: lines cut at line feeds (a
// carriage return stays at the end of its line), comments, and the test of
// a line's tag against the tags a reader accepts.

#include <optional>
#include <string_view>

// The text before the first "/" of `tmp`; all of `tmp` when it holds none.
std::string_view DeleteComment(std::string_view tmp);

// 0 when `tag` occurs anywhere in `heads` and `line` begins with `tag`, 1
// otherwise.
int CompareHeadTag(std::string_view heads, std::string_view line, std::string_view tag);

// The next line of `text` from `*pos`, which moves past its line feed; a
// last line without a line feed ends the text. Nothing when two bytes or
// fewer are left: such a rest (a lone "\r\n") is not a line.
std::optional<std::string_view> NextTaggedLine(std::string_view text, size_t* pos);
