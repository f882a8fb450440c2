/*
 * Builds the shared line grammar in a caller's string and strips unwanted bytes from text that is
 * read back. AppendItem and AppendLastItem write NON for an empty value, while AppendRawItem
 * leaves it empty.
 */
#include "common/line_format.h"

#include "common/keywords.h"

namespace {

std::string_view OrNon(std::string_view value) {
  return value.empty() ? std::string_view(kw::NON) : value;
}

}  // namespace

namespace {

// One memchr per byte of the small set beats the generic find_first_of.
bool HoldsAny(std::string_view text, std::string_view bytes) {
  for (char b : bytes) {
    if (text.find(b) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string_view WithoutBytes(std::string_view text, std::string_view bytes, std::string* scratch) {
  // If no listed byte occurs, the input view comes back as is and scratch stays untouched.
  // Otherwise the result views scratch and lives only as long as scratch does.
  if (!HoldsAny(text, bytes)) return text;
  scratch->clear();
  for (char c : text) {
    if (bytes.find(c) == std::string_view::npos) scratch->push_back(c);
  }
  return *scratch;
}

void AppendItem(std::string* line, std::string_view name, std::string_view value) {
  AppendRawItem(line, name, OrNon(value));
}

void AppendRawItem(std::string* line, std::string_view name, std::string_view value) {
  line->append(name);
  line->push_back(':');
  line->append(value);
  line->push_back(',');
}

void AppendLastItem(std::string* line, std::string_view name, std::string_view value) {
  line->append(name);
  line->push_back(':');
  line->append(OrNon(value));
  // The closing ',' keeps the last value inside the comma cuts, so ';' and the line end fall in
  // the tail that readers skip.
  line->append(",;\n");
}
