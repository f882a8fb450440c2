#include "netpages/page_names.h"

#include <string_view>

namespace {

constexpr std::string_view kPagePrefix = "EachDevice_";
constexpr std::string_view kPageExtension = ".html";
constexpr std::string_view kUnsafeBytes = "/\\:*?\"<>|#% ";

bool IsUnsafe(char c) {
  return static_cast<unsigned char>(c) < 0x20 || kUnsafeBytes.find(c) != std::string_view::npos;
}

std::string PageName(std::string_view safe_key, int number) {
  std::string name(kPagePrefix);
  name += safe_key;
  if (number > 1) {
    name += '_';
    name += std::to_string(number);
  }
  name += kPageExtension;
  return name;
}

}  // namespace

std::string SanitizePageKey(std::string_view key) {
  std::string safe(key);
  for (char& c : safe) {
    if (IsUnsafe(c)) c = '_';
  }
  return safe;
}

// Each sanitized key remembers the number it reached, so many nets of one
// name cost one try each.
std::string cPageNames::Next(std::string_view key) {
  const std::string safe = SanitizePageKey(key);
  int& number = next_number_.try_emplace(safe, 1).first->second;
  for (;; ++number) {
    std::string name = PageName(safe, number);
    if (taken_.insert(name).second) return name;
  }
}
