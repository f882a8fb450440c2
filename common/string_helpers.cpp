/*
 * Byte-string helpers: cutting text at a separator or at blanks, dropping one byte value, reading
 * a leading 32-bit integer as stream extraction would, replacing substrings and cutting digit
 * runs. IsDigit and IsStreamSpace decide the byte classes that number parsing and run cutting use.
 */
#include "common/string_helpers.h"

int SplitNext(std::string* target, std::string* ret, std::string_view token) {
  if (token.empty()) return -1;
  const size_t pos = target->find(token);
  if (pos == std::string::npos) return -1;
  ret->assign(*target, 0, pos);
  target->erase(0, pos + token.size());
  return static_cast<int>(pos);
}

namespace {

std::string DeleteByte(std::string_view buf, char byte) {
  std::string out;
  out.reserve(buf.size());
  for (char c : buf) {
    if (c != byte) out.push_back(c);
  }
  return out;
}

}  // namespace

std::string DeleteSpace(std::string_view buf) { return DeleteByte(buf, ' '); }
std::string DeleteTab(std::string_view buf) { return DeleteByte(buf, '\t'); }

std::vector<std::string> SplitBySpace(std::string_view s) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t blank = s.find(' ', start);
    if (blank == std::string_view::npos) {
      pieces.emplace_back(s.substr(start));
      return pieces;
    }
    pieces.emplace_back(s.substr(start, blank - start));
    // Adjacent blanks give an empty piece: "a  b" yields "a", "", "b".
    start = blank + 1;
  }
}

std::optional<int> ParseLeadingInt(std::string_view buf) {
  size_t i = 0;
  while (i < buf.size() && IsStreamSpace(buf[i])) ++i;
  const size_t number_start = i;
  if (i < buf.size() && (buf[i] == '+' || buf[i] == '-')) ++i;
  const size_t digits_start = i;
  while (i < buf.size() && IsDigit(buf[i])) ++i;
  if (i == digits_start) return std::nullopt;
  long long value = 0;
  for (size_t d = digits_start; d < i; ++d) {
    value = value * 10 + (buf[d] - '0');
    // The cap is 2^31, the size of the lowest int, so the sum never overflows however long the
    // digit run; "2147483648" passes here and fails below unless it is negated.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (buf[number_start] == '-') value = -value;
  if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
  return static_cast<int>(value);
}

int String2Int(std::string_view buf) { return ParseLeadingInt(buf).value_or(0); }

std::string Int2String(int num) { return std::to_string(num); }

std::string Replace(std::string_view target, std::string_view old_str, std::string_view new_str) {
  std::string out(target);
  if (old_str.empty()) return out;
  size_t pos = 0;
  while ((pos = out.find(old_str, pos)) != std::string::npos) {
    out.replace(pos, old_str.size(), new_str);
    // Resuming after the inserted text keeps it from being matched again: replacing "a" with "aa"
    // in "aa" gives "aaaa" and ends.
    pos += new_str.size();
  }
  return out;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool IsStreamSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string> SplitDigitRuns(std::string_view s) {
  std::vector<std::string> runs;
  for (size_t i = 0; i < s.size(); ++i) {
    // A run starts at the first byte and wherever digit and non-digit meet: "ab12c" gives "ab",
    // "12", "c"; an empty `s` gives no runs.
    if (i == 0 || IsDigit(s[i]) != IsDigit(s[i - 1])) runs.emplace_back();
    runs.back().push_back(s[i]);
  }
  return runs;
}
