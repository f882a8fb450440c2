#pragma once
// cPartFile reads a bill-of-materials table into pair lists for the merge
// (see unit_match.h): one pair per data row, whose key unit holds "KEY" =
// key prefix + "." + the row's reference, and whose data unit holds the
// row's "VALUE", "MODEL", "MAKER" and "IMP", in this order. The key prefix
// is the prefix given, or the table's path when that is empty, its commas
// stored as the byte 0x02 as the netlist reader stores them.
//
// The table is read as text lines (TableLines). Lines before the first
// data line are skipped. In each line double quotes protect commas (see
// DblQuart2Slash); fields are then separated by "," or, in a line without
// ",", by ";" (SplitTableRow); a line with neither is ignored. Cells are
// taken as they stand.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "common/ul_list.h"
#include "common/unit_arena.h"

// The six numbers of the command line: the first data line (counted from
// 0) and the columns (counted from 0) of the reference, value, model, maker
// and "IMP" flag. A negative first line skips none; a column that a row
// does not reach, or a negative one, reads as the empty text.
struct cBomColumns {
  int start_gyo = 0;
  int nref = 0;
  int nval = 0;
  int nmodel = 0;
  int nmaker = 0;
  int nimp = 0;
};

class cPartFile {
 public:
  // Reads `numbers`: pieces separated by single blanks, of which the first
  // six must each be a decimal integer (an optional sign and digits that
  // fit an int); further pieces are ignored. Nothing otherwise.
  static std::optional<cBomColumns> ReadColumns(std::string_view numbers);

  // Reads the table at `path` into `list`, one pair per data row, making
  // the units in `arena`. A table that cannot be opened fails with exit
  // code 1 and its report texts, and nothing is read.
  static Status PFile2UA(cUnitArena& arena, cULList* list, const std::string& path,
                         const std::string& prefix, const cBomColumns& cols);

  // Reads the table's text into `list`; `path` only stands in for the
  // prefix.
  static void _PFile2UA(const cBomColumns& cols, std::string_view text, const std::string& path,
                        const std::string& prefix, cUnitArena& arena, cULList* list);

  // Adds the pair of one prepared row to `list`: 0, or -1 when the row has
  // no separator (nothing added).
  static int _MakePart(std::string_view v, const cBomColumns& cols, const std::string& path,
                       const std::string& prefix, cUnitArena& arena, cULList* list);
};

// The lines of a table's text as the reader takes them: after a byte-order
// mark at its start, cut at line feeds, a carriage return before a line
// feed dropped (SplitTextLines). The views point into `text`.
std::vector<std::string_view> TableLines(std::string_view text);

// One line of a table split into its fields.
struct cTableRow {
  char separator = ',';                  // the byte the line was split at
  std::vector<std::string_view> fields;  // in line order, views into the line
};

// The fields of `prepared`, a line after DblQuart2Slash, as the reader
// splits it: at every ",", or, in a line without ",", at every ";" (so the
// separator is chosen line by line). Nothing for a line with neither, which
// the reader ignores. A line of n separators gives n + 1 fields.
std::optional<cTableRow> SplitTableRow(std::string_view prepared);

// `tmp` with each pair of double quotes removed and every comma between
// them replaced by the byte 0x02. A quote without partner leaves the rest
// of the line unchanged, that quote included.
std::string DblQuart2Slash(std::string_view tmp);
