#include "netpages/page_names.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/keywords.h"
#include "common/utf8_sequence.h"

namespace {

constexpr std::string_view kPagePrefix = "EachDevice_";
constexpr std::string_view kPageExtension = ".html";
constexpr std::string_view kUnsafeBytes = "/\\:*?\"<>|#% ";

bool IsUnsafe(char c) {
  return static_cast<unsigned char>(c) < 0x20 || kUnsafeBytes.find(c) != std::string_view::npos;
}

struct cSafeKey {
  std::string text;
  bool escaped = false;  // holds an "_x" escape
};

void AppendEscape(char c, cSafeKey* safe) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  safe->text += "_x";
  safe->text += kHex[byte >> 4];
  safe->text += kHex[byte & 0x0F];
  safe->escaped = true;
}

// Appends the safe form of the piece that `key` begins with: the
// placeholder, an ASCII byte, a well-formed UTF-8 sequence or a byte that
// is none. Returns the piece's length in bytes.
size_t AppendSafePiece(std::string_view key, cSafeKey* safe) {
  const char c = key[0];
  if (c == '(' && key.starts_with(kw::PhDataDir)) {
    safe->text += c;
    AppendEscape(key[1], safe);
    return 2;
  }
  if (static_cast<unsigned char>(c) < 0x80) {
    safe->text += IsUnsafe(c) ? '_' : c;
    return 1;
  }
  const size_t length = Utf8SequenceLength(key);
  if (length == 0) {
    AppendEscape(c, safe);
    return 1;
  }
  safe->text += key.substr(0, length);
  return length;
}

cSafeKey MakeSafe(std::string_view key) {
  cSafeKey safe;
  safe.text.reserve(key.size());
  while (!key.empty()) key.remove_prefix(AppendSafePiece(key, &safe));
  return safe;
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

// Hands out names by sanitized key. Each sanitized key remembers the number
// it reached, so many nets of one name cost one try each.
class cPageNames {
 public:
  std::string Next(const std::string& safe_key) {
    int& number = next_number_.try_emplace(safe_key, 1).first->second;
    for (;; ++number) {
      std::string name = PageName(safe_key, number);
      if (taken_.insert(name).second) return name;
    }
  }

 private:
  std::unordered_set<std::string> taken_;             // names handed out
  std::unordered_map<std::string, int> next_number_;  // by sanitized key
};

}  // namespace

std::string SanitizePageKey(std::string_view key) { return MakeSafe(key).text; }

std::vector<std::string> PageNamesOf(const std::vector<std::string_view>& keys) {
  std::vector<std::string> names(keys.size());
  cPageNames taken;
  std::vector<std::pair<size_t, std::string>> escaped;  // named after the others
  for (size_t i = 0; i < keys.size(); ++i) {
    cSafeKey safe = MakeSafe(keys[i]);
    if (safe.escaped) {
      escaped.emplace_back(i, std::move(safe.text));
    } else {
      names[i] = taken.Next(safe.text);
    }
  }
  for (const auto& [i, text] : escaped) names[i] = taken.Next(text);
  return names;
}
