#include "chain/input_checks.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "import/part_file.h"

namespace {

constexpr std::array<const char*, 5> kColumns = {"Ref", "Value", "Model", "Maker", "Imp"};

// The fields of the table's first line, split as QM_BomToUnits splits a
// line: quoted commas kept, then at "," or, in a line without ",", at ";".
std::vector<std::string> HeaderFields(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xef\xbb\xbf") bytes.remove_prefix(3);
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string prepared = DblQuart2Slash(line);
  const char separator = prepared.find(',') != std::string::npos ? ',' : ';';
  std::vector<std::string> fields;
  if (prepared.find(separator) == std::string::npos) return fields;
  for (size_t start = 0;;) {
    const size_t end = prepared.find(separator, start);
    fields.push_back(prepared.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// `field` without the blanks and tabs around it, in lower case.
std::string Name(std::string field) {
  const size_t first = field.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  field = field.substr(first, field.find_last_not_of(" \t") - first + 1);
  for (char& c : field) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return field;
}

std::string Listed(const std::vector<std::string>& words) {
  std::string list = words.front();
  for (size_t i = 1; i < words.size(); ++i) {
    list += (i + 1 == words.size() ? " and " : ", ") + words[i];
  }
  return list;
}

std::string Lower(const char* word) { return Name(word); }

}  // namespace

std::vector<cInputFault> NetlistFaults(const std::string&, std::string_view bytes) {
  if (bytes.find("$NETS") != std::string_view::npos) return {};
  return {{"holds no \"$NETS\", the marker before its nets: is it a netlist?", {}}};
}

std::vector<cInputFault> TableFaults(const std::string&, std::string_view bytes,
                                     std::string* numbers) {
  const std::vector<std::string> fields = HeaderFields(bytes);
  std::array<int, kColumns.size()> column;
  column.fill(-1);
  std::vector<std::string> twice;
  for (size_t i = 0; i < fields.size(); ++i) {
    for (size_t c = 0; c < kColumns.size(); ++c) {
      if (Name(fields[i]) != Lower(kColumns[c])) continue;
      if (column[c] < 0) {
        column[c] = static_cast<int>(i);
      } else if (std::find(twice.begin(), twice.end(), kColumns[c]) == twice.end()) {
        twice.push_back(kColumns[c]);
      }
    }
  }
  std::vector<std::string> lacking;
  for (size_t c = 0; c < kColumns.size(); ++c) {
    if (column[c] < 0) lacking.push_back(kColumns[c]);
  }
  if (lacking.empty() && twice.empty()) {
    *numbers = "1";
    for (const int c : column) *numbers += " " + std::to_string(c);
    return {};
  }
  const std::string what =
      lacking.empty() ? "names " + Listed(twice) + " twice" : "lacks " + Listed(lacking);
  return {{what + " in its first line: the table must begin with a header that names its columns "
                  "Ref, Value, Model, Maker and Imp, each once, in any order and case, as "
                  "\"Ref,Value,Model,Maker,Imp\" does",
           {}}};
}

std::vector<cInputFault> TaggedFileFaults(const std::string&, std::string_view) { return {}; }

std::string TaggedFileSetNothing(const std::string&, const std::string&, const std::string&,
                                 const std::string&) {
  return "";
}
