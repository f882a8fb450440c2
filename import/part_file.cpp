/*
 * Turns a delimited parts table into key/data pair lists. The lines are taken after any byte-order
 * mark, and rows before the start row are skipped. Each quoted span is replaced by its stored
 * value, and the row is split at commas, or at semicolons when it has no comma. Column numbers
 * pick the reference, value, model, maker and flag cells. The key unit gets the source name, ".",
 * and the reference; the data unit gets the other four. ReadColumns reads the six numbers of
 * cBomColumns from text split at spaces.
 */
#include "import/part_file.h"

#include <array>

#include "common/byte_order_mark.h"
#include "common/keywords.h"
#include "common/platform/file_io.h"
#include "common/string_helpers.h"
#include "common/unit.h"
#include "import/input_file.h"
#include "import/net_text.h"

namespace {

// An optional sign and at least one digit, nothing else.
bool IsDecimalInt(std::string_view piece) {
  // A lone sign is empty once removed and is refused.
  if (!piece.empty() && (piece[0] == '+' || piece[0] == '-')) piece.remove_prefix(1);
  if (piece.empty()) return false;
  for (char c : piece) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The reference, value, model, maker and flag cells of one row.
using Cells = std::array<std::string, 5>;

Cells TakeCells(const std::vector<std::string_view>& fields, const cBomColumns& cols) {
  const std::array<int, 5> wanted = {cols.nref, cols.nval, cols.nmodel, cols.nmaker, cols.nimp};
  Cells cells;
  for (size_t f = 0; f < wanted.size(); ++f) {
    // A negative column, or one past the row's last field, leaves the cell empty.
    if (wanted[f] >= 0 && static_cast<size_t>(wanted[f]) < fields.size()) {
      cells[f] = fields[static_cast<size_t>(wanted[f])];
    }
  }
  return cells;
}

}  // namespace

std::optional<cBomColumns> cPartFile::ReadColumns(std::string_view numbers) {
  const std::vector<std::string> pieces = SplitBySpace(numbers);
  // Pieces after the sixth are ignored.
  if (pieces.size() < 6) return std::nullopt;
  std::array<int, 6> values{};
  for (size_t i = 0; i < values.size(); ++i) {
    const std::optional<int> value = ParseLeadingInt(pieces[i]);
    // The whole piece must be a signed decimal, so "3x" fails; a piece ParseLeadingInt gives no
    // value for fails too.
    if (!IsDecimalInt(pieces[i]) || !value) return std::nullopt;
    values[i] = *value;
  }
  return cBomColumns{values[0], values[1], values[2], values[3], values[4], values[5]};
}

Status cPartFile::PFile2UA(cUnitArena& arena, cULList* list, const std::string& path,
                           const std::string& prefix, const cBomColumns& cols) {
  cReadFailure failure;
  const std::optional<std::string> text = ReadFileBytes(path, &failure);
  if (!text) return CannotOpenInput(kTableReader, path, failure);
  _PFile2UA(cols, *text, path, prefix, arena, list);
  return Status::Ok();
}

void cPartFile::_PFile2UA(const cBomColumns& cols, std::string_view text, const std::string& path,
                          const std::string& prefix, cUnitArena& arena, cULList* list) {
  const std::vector<std::string_view> lines = TableLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (static_cast<long long>(i) < cols.start_gyo) continue;
    _MakePart(DblQuart2Slash(lines[i]), cols, path, prefix, arena, list);
  }
}

int cPartFile::_MakePart(std::string_view v, const cBomColumns& cols, const std::string& path,
                         const std::string& prefix, cUnitArena& arena, cULList* list) {
  const std::optional<cTableRow> row = SplitTableRow(v);
  // A row with neither ',' nor ';' makes no pair.
  if (!row) return -1;
  const Cells cells = TakeCells(row->fields, cols);
  cUnit* key = arena.New();
  // The prefix names the source when it is not empty, otherwise the path does.
  key->SetData(kw::KEY, StoredValue(prefix.empty() ? path : prefix) + "." + cells[0]);
  cUnit* data = arena.New();
  data->SetData(kw::VALUE, cells[1]);
  data->SetData(kw::MODEL, cells[2]);
  data->SetData(kw::MAKER, cells[3]);
  data->SetData(kw::IMP, cells[4]);
  cUnitList pair;
  pair.Add(key);
  pair.Add(data);
  list->AddList(std::move(pair));
  return 0;
}

std::vector<std::string_view> TableLines(std::string_view text) {
  return SplitTextLines(SkipByteOrderMark(text));
}

std::optional<cTableRow> SplitTableRow(std::string_view prepared) {
  cTableRow row;
  // A row with any comma splits at commas even if it also holds semicolons.
  if (prepared.find(',') == std::string_view::npos) {
    if (prepared.find(';') == std::string_view::npos) return std::nullopt;
    row.separator = ';';
  }
  for (size_t sep; (sep = prepared.find(row.separator)) != std::string_view::npos;) {
    row.fields.push_back(prepared.substr(0, sep));
    prepared.remove_prefix(sep + 1);
  }
  // The text after the last separator is always a field, so "a,,b," gives four fields: "a", empty,
  // "b", empty.
  row.fields.push_back(prepared);
  return row;
}

std::string DblQuart2Slash(std::string_view tmp) {
  std::string out;
  std::string_view rest = tmp;
  for (;;) {
    const size_t q1 = rest.find('"');
    // A quote without a partner is kept with the rest of the line as it stands.
    const size_t q2 = q1 == std::string_view::npos ? q1 : rest.find('"', q1 + 1);
    if (q2 == std::string_view::npos) {
      out += rest;
      return out;
    }
    out += rest.substr(0, q1);
    out += StoredValue(rest.substr(q1 + 1, q2 - q1 - 1));
    rest.remove_prefix(q2 + 1);
  }
}
