/*
 * Cuts a reference into its type and number at the first digit, strips chosen bytes from the ends
 * of a text, and replaces single bytes, which is how commas inside stored values are marked.
 */
#include "import/net_text.h"

namespace {

size_t FirstDigit(std::string_view tmp) { return tmp.find_first_of("0123456789"); }

}  // namespace

std::string Ref2RefType(std::string_view tmp) {
  // When there is no digit, FirstDigit gives npos, and substr(0, npos) keeps the whole text.
  return std::string(tmp.substr(0, FirstDigit(tmp)));
}

std::string Ref2RefNum(std::string_view tmp) {
  const size_t digit = FirstDigit(tmp);
  return digit == std::string_view::npos ? std::string() : std::string(tmp.substr(digit));
}

std::string trim(std::string_view text, std::string_view trim_chars) {
  const size_t first = text.find_first_not_of(trim_chars);
  if (first == std::string_view::npos) return std::string();
  const size_t last = text.find_last_not_of(trim_chars);
  // find_last_not_of cannot fail here, since a byte outside trim_chars was found; " ab " gives
  // first 1, last 2, length 2.
  return std::string(text.substr(first, last - first + 1));
}

std::string TrimLeft(std::string_view target) {
  const size_t first = target.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(target.substr(first));
}

std::string TrimRight(std::string_view target) {
  const size_t last = target.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(target.substr(0, last + 1));
}

std::string Replace(std::string_view target, char old_ch, char new_ch) {
  std::string out(target);
  for (char& c : out) {
    if (c == old_ch) c = new_ch;
  }
  return out;
}

std::string StoredValue(std::string_view text) { return Replace(text, ',', kStoredComma); }
