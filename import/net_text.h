#pragma once
// Small text operations of the netlist reader. Each returns a new string;
// every comparison is byte for byte.

#include <string>
#include <string_view>

// The text before the first decimal digit of `tmp` ('U12' gives 'U'); a
// text without digit comes back whole ('TP' gives 'TP').
std::string Ref2RefType(std::string_view tmp);

// The text from the first decimal digit of `tmp` to its end ('R1A' gives
// '1A'); a text without digit gives "".
std::string Ref2RefNum(std::string_view tmp);

// `text` without its leading and trailing bytes of `trim_chars` (by default
// blank, horizontal tab, vertical tab, carriage return and line feed).
std::string trim(std::string_view text, std::string_view trim_chars = " \t\v\r\n");

// `target` without its leading, or trailing, blanks (the blank byte only).
std::string TrimLeft(std::string_view target);
std::string TrimRight(std::string_view target);

// `target` with every `old_ch` replaced by `new_ch`; the length is kept.
std::string Replace(std::string_view target, char old_ch, char new_ch);

// The byte that stands for a "," inside a value that reaches the project
// file: a "," there would end the value on the next load.
inline constexpr char kStoredComma = '\x02';

// `text` with every "," replaced by kStoredComma, for a value to store.
std::string StoredValue(std::string_view text);
