#pragma once
// The outside files of a synthetic board, as the import programs read them:
// the netlist, the bill-of-materials table and a tagged text file of unit
// and connection records.

#include <cstdint>
#include <ostream>
#include <string>

#include "bench/synthetic_board.h"

// "$PACKAGES" with one line per part, "$NETS" with one line per net (long
// nets go on over continuation lines), "$END".
void WriteNetlist(std::ostream& out, const cSyntheticBoard& board);

// A header line "Ref,Value,Model,Maker,Imp" and one row per part; cells
// holding a comma are quoted. Read it with the columns "1 0 1 2 3 4".
void WriteBom(std::ostream& out, const cSyntheticBoard& board);

// A "[>]" unit record per pin, keyed by the pin's "KEY" under `prefix`, with
// the attributes the path search reads; a few wildcard records on parts; a
// "[&]" connection record per hundred pins; some comment lines.
void WriteTaggedText(std::ostream& out, const cSyntheticBoard& board, const std::string& prefix,
                     uint64_t seed);
