#pragma once
// Byte-string helpers shared by the readers, the searches and the page
// writer. Every comparison is byte for byte.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Cuts `*target` at the first occurrence of `token`: `*ret` becomes the text
// before it, `*target` the text after it, and its position is returned. When
// `token` is absent (or empty) nothing changes and -1 is returned, so text
// after the last separator is never taken as an item.
int SplitNext(std::string* target, std::string* ret, std::string_view token);

// `buf` without any blank (byte 32), or without any tab (byte 9).
std::string DeleteSpace(std::string_view buf);
std::string DeleteTab(std::string_view buf);

// The pieces of `s` between single blanks; pieces may be empty, and an empty
// `s` gives one empty piece.
std::vector<std::string> SplitBySpace(std::string_view s);

// The decimal integer at the start of `buf`, read as a stream extraction
// does (leading white space, an optional sign, digits up to the first other
// byte), or nothing when there is none or it does not fit 32 bits.
std::optional<int> ParseLeadingInt(std::string_view buf);

// ParseLeadingInt, with 0 for a text without a number.
int String2Int(std::string_view buf);
std::string Int2String(int num);

// `target` with every `old_str` replaced by `new_str`, left to right; the
// inserted text is never searched again.
std::string Replace(std::string_view target, std::string_view old_str, std::string_view new_str);

bool IsDigit(char ch);
// A blank, tab, line feed, vertical tab, form feed or carriage return: the
// bytes a stream skips before a number.
bool IsStreamSpace(char c);

// The alternating runs of digits and non-digits of `s`, in order.
std::vector<std::string> SplitDigitRuns(std::string_view s);
