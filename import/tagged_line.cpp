/*
 * Cuts tagged text into lines, strips comments and tests tags; each function works on views into
 * its argument and keeps no state.
 */
#include "import/tagged_line.h"

std::string_view DeleteComment(std::string_view tmp) { return tmp.substr(0, tmp.find('/')); }

int CompareHeadTag(std::string_view heads, std::string_view line, std::string_view tag) {
  const bool accepted = heads.find(tag) != std::string_view::npos;
  return accepted && line.starts_with(tag) ? 0 : 1;
}

std::optional<std::string_view> NextTaggedLine(std::string_view text, size_t* pos) {
  if (text.size() - *pos <= 2) return std::nullopt;
  const size_t feed = text.find('\n', *pos);
  const size_t end = feed == std::string_view::npos ? text.size() : feed;
  const std::string_view line = text.substr(*pos, end - *pos);
  *pos = feed == std::string_view::npos ? text.size() : feed + 1;
  return line;
}
