#include "netpages/link_target.h"

#include <string>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSchemeByte(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme that `target` begins with, in lower case, or empty when it
// begins with none (a relative target such as "EachDevice_B.N.html").
std::string SchemeOf(std::string_view target) {
  size_t i = 0;
  while (i < target.size() && static_cast<unsigned char>(target[i]) <= 0x20) ++i;
  std::string scheme;
  for (; i < target.size(); ++i) {
    const char c = target[i];
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ':') return scheme;
    if (!(scheme.empty() ? IsAsciiLetter(c) : IsSchemeByte(c))) return {};
    scheme += IsAsciiLetter(c) ? static_cast<char>(c | 0x20) : c;
  }
  return {};
}

}  // namespace

std::string_view SafeLinkTarget(std::string_view target) {
  const std::string scheme = SchemeOf(target);
  if (scheme.empty() || scheme == "http" || scheme == "https") return target;
  return "#";
}
