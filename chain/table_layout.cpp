/*
 * Reads a bill of materials' header with QM_BomToUnits' own splitting, finds the column of each of
 * the five names, and then checks each data line against the header's separator and field count.
 * ReadTableHeader's result feeds both BomNumbers, which writes the column list QM_BomToUnits
 * takes, and MisreadLines, which reports the first misread line in full with a remedy and the
 * others by number. Faults come back as cInputFault: a sentence and further lines in its more
 * list.
 */
#include "chain/table_layout.h"

#include <algorithm>

#include "chain/text_encoding.h"
#include "import/part_file.h"

namespace {

// This order is the order of cTableHeader::columns and of the numbers BomNumbers writes.
constexpr std::array<std::string_view, 5> kColumnNames = {"Ref", "Value", "Model", "Maker", "Imp"};
// The other lines of a kind that a fault lists by number.
constexpr size_t kListedLines = 5;

// `field` without the blanks and tabs around it, its ASCII letters lowered.
std::string ColumnWord(std::string_view field) {
  const size_t begin = field.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return "";
  // find_last_not_of finds a byte here because begin did; "  Ref\t" gives "ref".
  field = field.substr(begin, field.find_last_not_of(" \t") - begin + 1);
  std::string word(field);
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return word;
}

// The index among kColumnNames of the column that `field` names, if any.
std::optional<size_t> ColumnNamed(std::string_view field) {
  const std::string word = ColumnWord(field);
  for (size_t i = 0; i < kColumnNames.size(); ++i) {
    // Each name is lowered the same way, so "REF" and "ref" both find index 0.
    if (ColumnWord(kColumnNames[i]) == word) return i;
  }
  return std::nullopt;
}

// The names as "A", "A and B" or "A, B and C".
std::string Listed(const std::vector<std::string_view>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    // Example: three names give "A, B and C": the last one gets " and ", the others ", ".
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

cInputFault HeaderFault(const std::vector<std::string_view>& lacking,
                        const std::vector<std::string_view>& twice) {
  const std::string what =
      lacking.empty() ? "names " + Listed(twice) + " twice" : "lacks " + Listed(lacking);
  return {what +
              " in its first line: the table must begin with a header that names its columns Ref,"
              " Value, Model, Maker and Imp, each once, in any order and case, as"
              " \"Ref,Value,Model,Maker,Imp\" does",
          {}};
}

std::string Quoted(char separator) { return std::string("\"") + separator + "\""; }

// How to write a line that QM_BomToUnits splits into `row` so that it is
// split as the header is.
std::string Remedy(const cTableRow& row, const cTableHeader& header) {
  const std::string want = "give it the header's " + std::to_string(header.fields) + " fields";
  if (row.separator != header.separator) {
    if (row.separator == ',') {
      return "write the table with \",\" between its fields, or put each field that holds a"
             " \",\" in double quotes";
    }
    return "separate its fields with \",\", as the header does";
  }
  if (row.fields.size() < header.fields) return want + ", empty ones too";
  if (row.separator == ',') return want + ": put each field that holds a \",\" in double quotes";
  return want +
         ": no field can hold a \";\" (write the table with \",\" instead, and put each"
         " field that holds a \",\" in double quotes)";
}

// The other lines split otherwise, of which `listed` are the first:
// "the same for lines 9, 12 and 15", or, when there are more of them,
// "the same for 57 more lines: 9, 12, 15, 18, 21, ...".
std::string Others(const std::vector<size_t>& listed, size_t count) {
  std::vector<std::string> numbers;
  for (size_t number : listed) numbers.push_back(std::to_string(number));
  if (count > listed.size()) {
    std::string list;
    for (const std::string& number : numbers) list += number + ", ";
    return "the same for " + std::to_string(count) + " more lines: " + list + "...";
  }
  return std::string("the same for line") + (count > 1 ? "s " : " ") +
         Listed(std::vector<std::string_view>(numbers.begin(), numbers.end()));
}

}  // namespace

std::optional<cTableHeader> ReadTableHeader(std::string_view first_line, cInputFault* fault) {
  // The line goes through DblQuart2Slash before splitting, as each data line does in MisreadLines,
  // so the header and the lines are split alike.
  const std::string prepared = DblQuart2Slash(first_line);
  const std::optional<cTableRow> row = SplitTableRow(prepared);
  std::array<std::optional<size_t>, 5> found;
  std::vector<std::string_view> twice;
  // A row that cannot be split leaves every name lacking.
  for (size_t column = 0; row && column < row->fields.size(); ++column) {
    const std::optional<size_t> name = ColumnNamed(row->fields[column]);
    if (!name) continue;
    if (!found[*name]) {
      found[*name] = column;
    } else if (std::find(twice.begin(), twice.end(), kColumnNames[*name]) == twice.end()) {
      twice.push_back(kColumnNames[*name]);
    }
  }
  std::vector<std::string_view> lacking;
  for (size_t i = 0; i < found.size(); ++i) {
    if (!found[i]) lacking.push_back(kColumnNames[i]);
  }
  if (!lacking.empty() || !twice.empty()) {
    *fault = HeaderFault(lacking, twice);
    return std::nullopt;
  }
  // row is not empty here: had it been, every name would be lacking.
  cTableHeader header{row->separator, row->fields.size(), {}};
  for (size_t i = 0; i < found.size(); ++i) header.columns[i] = *found[i];
  return header;
}

std::string BomNumbers(const cTableHeader& header) {
  std::string numbers = "1";
  // Example: Ref at 2, Value at 0, Model at 1, Maker at 4 and Imp at 3 give "1 2 0 1 4 3".
  for (size_t column : header.columns) numbers += " " + std::to_string(column);
  return numbers;
}

std::optional<cInputFault> MisreadLines(const std::vector<std::string_view>& lines,
                                        const cTableHeader& header) {
  std::optional<cInputFault> fault;
  std::vector<size_t> listed;
  size_t others = 0;
  // Index 0 is the header; line numbers count from 1, so line i is shown as i + 1.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string prepared = DblQuart2Slash(lines[i]);
    const std::optional<cTableRow> row = SplitTableRow(prepared);
    // A line that cannot be split is skipped.
    if (!row || (row->separator == header.separator && row->fields.size() == header.fields)) {
      continue;
    }
    const std::string number = std::to_string(i + 1);
    if (!fault) {
      fault = cInputFault{"has a line that QM_BomToUnits splits otherwise than its header: line " +
                              number + " at " + Quoted(row->separator) + " into " +
                              std::to_string(row->fields.size()) + " fields, the header at " +
                              Quoted(header.separator) + " into " + std::to_string(header.fields),
                          {"line " + number + ": " + ShownLine(lines[i]), Remedy(*row, header)}};
      // The first misread line is the fault itself and is not counted among the others.
      continue;
    }
    // Only the first kListedLines are named, but others counts them all.
    if (listed.size() < kListedLines) listed.push_back(i + 1);
    ++others;
  }
  if (others > 0) fault->more.push_back(Others(listed, others));
  return fault;
}
