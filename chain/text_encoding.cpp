#include "chain/text_encoding.h"

#include <algorithm>
#include <cstdio>

#include "common/utf8_sequence.h"

namespace {

constexpr size_t kShownBytes = 120;

std::string HexByte(char byte) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned char>(byte));
  return text;
}

bool IsControl(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7F;
}

bool ShellSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_./+:,=@%-").find(c) != std::string_view::npos;
}

std::string ShellWord(std::string word) {
  if (word.starts_with('-')) word = "./" + word;
  if (!word.empty() && std::all_of(word.begin(), word.end(), ShellSafe)) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `shown` with "-utf8" before the extension of its file name, or at its
// end when the name has none (a leading "." begins no extension).
std::string ConvertedName(const std::string& shown) {
  const size_t slash = shown.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = shown.rfind('.');
  if (dot == std::string::npos || dot <= name) return shown + "-utf8";
  return shown.substr(0, dot) + "-utf8" + shown.substr(dot);
}

// The line of `text` that holds the byte at `at`, and its number from 1.
std::pair<std::string_view, size_t> LineAt(std::string_view text, size_t at) {
  const size_t number = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n'));
  const size_t feed = text.rfind('\n', at);
  const size_t begin = feed == std::string_view::npos ? 0 : feed + 1;
  std::string_view line = text.substr(begin, text.find('\n', at) - begin);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return {line, number};
}

// An encoding that a file may be in, and how the advice names it.
struct cSourceEncoding {
  std::string_view name;     // iconv's name
  std::string_view example;  // "" when the file tells it, else ", for example from ..."
};

constexpr cSourceEncoding kUtf16 = {"UTF-16", ""};
constexpr cSourceEncoding kLatin1 = {"LATIN1", ", for example from Latin-1"};

// How to convert the file: the iconv line on the file itself, or, for a
// library file, on the plain text it was made from.
std::vector<std::string> Conversion(const std::string& shown, const cSourceEncoding& from,
                                    bool scrambled) {
  const std::string example(from.example);
  if (!scrambled) {
    return {"convert it" + (example.empty() ? "" : " from its encoding" + example + ",") +
                " into a new file:",
            IconvLine(from.name, shown)};
  }
  return {"convert the plain text it was made from to UTF-8" + example + " (iconv -f " +
          std::string(from.name) + " -t UTF-8), and scramble it again"};
}

}  // namespace

bool BeginsAsUtf16(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

size_t FirstNonUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text.substr(at));
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

std::string ShownLine(std::string_view line) {
  std::string shown;
  size_t at = 0;
  while (at < line.size() && at < kShownBytes) {
    const size_t length = Utf8SequenceLength(line.substr(at));
    if (length == 0 || IsControl(line[at])) {
      shown += HexByte(line[at++]);
      continue;
    }
    shown += line.substr(at, length);
    at += length;
  }
  return at < line.size() ? shown + "..." : shown;
}

std::string IconvLine(std::string_view encoding, const std::string& shown) {
  return "iconv -f " + std::string(encoding) + " -t UTF-8 " + ShellWord(shown) + " > " +
         ShellWord(ConvertedName(shown));
}

std::optional<cInputFault> EncodingFault(const std::string& shown, std::string_view text,
                                         bool scrambled) {
  const std::string unscrambled = scrambled ? " once unscrambled" : "";
  if (BeginsAsUtf16(text)) {
    return cInputFault{"is UTF-16 (a Windows \"Unicode\" save)" + unscrambled + ", not UTF-8",
                       Conversion(shown, kUtf16, scrambled)};
  }
  const size_t bad = FirstNonUtf8(text);
  if (bad == std::string_view::npos) return std::nullopt;
  const auto [line, number] = LineAt(text, bad);
  cInputFault fault{"is not UTF-8" + unscrambled + ": its line " + std::to_string(number) +
                        " holds bytes that are not UTF-8",
                    {"line " + std::to_string(number) + ": " + ShownLine(line)}};
  // Text unscrambled with another phrase than its own is no text at all.
  if (scrambled) fault.more.push_back("(is the pass phrase in force the one it was made with?)");
  for (std::string& more : Conversion(shown, kLatin1, scrambled)) {
    fault.more.push_back(std::move(more));
  }
  return fault;
}
