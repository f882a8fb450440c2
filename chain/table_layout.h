#pragma once
// The layout the chain asks of a bill of materials, read with
// QM_BomToUnits' own line and field splitting (part_file.h): a first line,
// the header, that names the columns Ref, Value, Model, Maker and Imp, and
// data lines that QM_BomToUnits splits as it split the header.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chain/input_fault.h"

// What a table's header says of its layout.
struct cTableHeader {
  char separator = ',';  // the byte QM_BomToUnits split the header at
  size_t fields = 0;     // how many fields it split it into
  // The columns, counted from 0, of Ref, Value, Model, Maker and Imp.
  std::array<size_t, 5> columns{};
};

// The header that `first_line` is, or nothing with the fault in `*fault`.
// Its fields are split as QM_BomToUnits splits a line (double quotes
// protecting commas; "," or, in a line without ",", ";"); a field names a
// column when, without the blanks and tabs around it, it is one of the five
// names in any case of ASCII letters. Each name must be there once; other
// fields may be there too.
std::optional<cTableHeader> ReadTableHeader(std::string_view first_line, cInputFault* fault);

// What QM_BomToUnits takes for the table: its first data line, 1, and the
// columns: "1 REF VALUE MODEL MAKER IMP".
std::string BomNumbers(const cTableHeader& header);

// The fault of the data lines (every line after the first of `lines`, as
// TableLines gives them) that QM_BomToUnits splits otherwise than the
// header: at another separator, or into another number of fields. Either
// would give it fields in other columns than the header names, and lose or
// mix cells. Lines that it ignores (without "," or ";") are no fault.
// Nothing when there is no such line.
std::optional<cInputFault> MisreadLines(const std::vector<std::string_view>& lines,
                                        const cTableHeader& header);
