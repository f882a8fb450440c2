#pragma once
// Where a text stops being UTF-8. The page file names escape every byte
// that is not part of a well-formed UTF-8 sequence, since the pages declare
// UTF-8 and a browser reads such a byte as U+FFFD; the chain refuses input
// files that hold such bytes.

#include <cstddef>
#include <string_view>

// The length (1 to 4) of the well-formed UTF-8 sequence that `text` begins
// with, or 0 when it begins with none (or is empty). Well-formed as Unicode
// defines it: no lone continuation byte, no truncated sequence, no overlong
// form, no surrogate (U+D800 to U+DFFF), nothing above U+10FFFF.
size_t Utf8SequenceLength(std::string_view text);
