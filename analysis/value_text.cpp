/*
 * Reads the leading number of a value text by hand, scales it by the unit found after its last
 * digit, and writes results to six significant digits. StringNumCompare chains the steps:
 * StringNum2UnitConv splits the text with Org2NumStrFromLeft and scales it through StringNumSiki,
 * then LeadingInt32 reads the integer at the start of the result. Each Skip helper returns the
 * first position past what it accepts, so the readers combine them by index.
 */
#include "analysis/value_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/platform/message_box.h"
#include "common/string_helpers.h"

namespace {

size_t SkipSpace(std::string_view text, size_t i) {
  while (i < text.size() && IsStreamSpace(text[i])) ++i;
  return i;
}

size_t SkipDigits(std::string_view text, size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

size_t SkipSign(std::string_view text, size_t i) {
  return i < text.size() && (text[i] == '+' || text[i] == '-') ? i + 1 : i;
}

// The floating-point number at the start of `text`, or 0 when there is none.
double LeadingDouble(std::string_view text) {
  const size_t start = SkipSpace(text, 0);
  const size_t digits = SkipSign(text, start);
  size_t end = SkipDigits(text, digits);
  bool any_digit = end > digits;
  if (end < text.size() && text[end] == '.') {
    const size_t fraction = SkipDigits(text, end + 1);
    any_digit = any_digit || fraction > end + 1;
    end = fraction;
  }
  // A number needs a digit before or after the point, so "." or "-" alone reads as 0, while "5."
  // and ".5" count.
  if (!any_digit) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    const size_t exponent = SkipSign(text, end + 1);
    const size_t after = SkipDigits(text, exponent);
    // An exponent mark with no digits after it is left out of the span, so "3e" reads as 3.
    if (after > exponent) end = after;
  }
  // strtod is given only the span checked above, so its reading ends where the stream rule ends.
  return std::strtod(std::string(text.substr(start, end - start)).c_str(), nullptr);
}

// The integer at the start of `text`, held to the 32-bit range, or 0 when
// there is none.
int32_t LeadingInt32(std::string_view text) {
  size_t i = SkipSpace(text, 0);
  const bool negative = i < text.size() && text[i] == '-';
  i = SkipSign(text, i);
  int64_t value = 0;
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Clamping at each step keeps the 64-bit value from overflowing: "99999999999" stops at
    // 2147483647, and "-99999999999" stops at 2147483648, which negates to the 32-bit minimum.
    value = std::min(limit, value * 10 + (text[i] - '0'));
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// `x` rounded to six significant digits in plain decimal: the rounded
// digits and exponent come from the C library, the layout is ours.
std::string SixDigits(double x) {
  // Zero is answered first because its digits would all be trimmed away, leaving nothing to print.
  if (x == 0) return "0";
  char text[32];
  // The format gives one digit, a point, five digits and an exponent, so 1234567 becomes
  // "1.23457e+06": digits "123457", exponent 6, written as "1234570".
  std::snprintf(text, sizeof text, "%.5e", x);
  if (!std::isfinite(x)) return text;
  const std::string_view s(text);
  const bool negative = s[0] == '-';
  const size_t e = s.find('e');
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (s[i] != '.') digits += s[i];
  }
  // Trailing zeros go: 4700 ("4.70000e+03") keeps "47", and the whole-number branch pads it back
  // to "4700".
  digits.erase(digits.find_last_not_of('0') + 1);
  const int exponent = std::atoi(text + e + 1);
  std::string out = negative ? "-" : "";
  // For 0.0000047 ("4.70000e-06"), exponent -6 gives "0.", five zeros and "47".
  if (exponent < 0) return out + "0." + std::string(-exponent - 1, '0') + digits;
  const size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  // Digits beyond the whole part follow a point, so 12.5 ("1.25000e+01") gives "12.5".
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace

void Org2NumStrFromLeft(std::string* org, std::string* right, std::ostream& err) {
  if (org->empty()) {
    ShowErrorBox(err, ErrorReportText("Org2NumStrFromLeft(string* org, string* right)"));
    return;
  }
  size_t c = 0;
  // The search runs down to position 1 only, so `c` stays 0 when no later digit exists; "100R"
  // splits into "100" and "R".
  for (size_t i = org->size(); i-- > 1;) {
    if (IsDigit((*org)[i])) {
      c = i;
      break;
    }
  }
  *right = org->substr(c + 1);
  org->resize(c + 1);
}

std::string StringNumSiki(std::string_view buf, std::string_view siki) {
  const double x = LeadingDouble(buf);
  if (siki == "++") return SixDigits(x + 1);
  if (siki == "--") return SixDigits(x - 1);
  return SixDigits(x * LeadingDouble(siki));
}

std::string StringNum2UnitConv(std::string_view org, std::ostream& err) {
  std::string num(org);
  std::string unit;
  Org2NumStrFromLeft(&num, &unit, err);
  if (unit == "K" || unit == "k") return StringNumSiki(num, "1000");
  if (unit == "M" || unit == "m") return StringNumSiki(num, "1000000");
  if (unit == "UF" || unit == "uF") return StringNumSiki(num, "0.000001");
  return num;
}

int StringNumCompare(std::string_view me, std::string_view you, std::ostream& err) {
  const int32_t a = LeadingInt32(StringNum2UnitConv(me, err));
  const int32_t b = LeadingInt32(StringNum2UnitConv(you, err));
  if (a == b) return 0;
  // The sense is inverted: "4.7K" against "10k" compares 4700 with 10000 and gives 1.
  return a < b ? 1 : -1;
}
