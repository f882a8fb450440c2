#include "common/line_format.h"

#include "common/keywords.h"

namespace {

// Avoids a copy per field on the common path: most names and values hold
// neither tabs nor blanks.
void AssignWithout(std::string* out, std::string_view text, std::string_view bytes) {
  if (text.find_first_of(bytes) == std::string_view::npos) {
    out->assign(text);
    return;
  }
  out->clear();
  for (char c : text) {
    if (bytes.find(c) == std::string_view::npos) out->push_back(c);
  }
}

std::string_view OrNon(std::string_view value) {
  return value.empty() ? std::string_view(kw::NON) : value;
}

}  // namespace

bool SplitPair(std::string_view text, std::string* name, std::string* value) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  AssignWithout(name, text.substr(0, colon), "\t ");
  AssignWithout(value, text.substr(colon + 1), "\t");
  return true;
}

void WriteItem(std::ostream& out, std::string_view name, std::string_view value) {
  WriteRawItem(out, name, OrNon(value));
}

void WriteRawItem(std::ostream& out, std::string_view name, std::string_view value) {
  out << name << ':' << value << ',';
}

void WriteLastItem(std::ostream& out, std::string_view name, std::string_view value) {
  out << name << ':' << OrNon(value) << ",;\n";
}
