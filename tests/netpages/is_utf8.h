#pragma once
// Whether a text is well-formed UTF-8 throughout, as a page that declares
// UTF-8 needs its links to be.

#include <string_view>

#include "common/utf8_sequence.h"

inline bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = Utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}
