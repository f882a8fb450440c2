#pragma once
// The chain's checks of what a designer's input files hold, before any
// program runs, and of what a tagged file did once QM_ExtToUnits read it.
// The programs take whatever bytes they are given; these checks refuse what
// they would read wrongly in silence. Every input must be UTF-8 text (a
// byte-order mark allowed): UTF-16 and other encodings are refused with the
// iconv line that converts them. A library file (".qmxlib") is checked as
// its text unscrambled with the pass phrase in force, which is what the
// programs parse; its stored bytes are no text.

#include <string>
#include <string_view>
#include <vector>

#include "chain/input_fault.h"

// The netlist's faults: no "$NETS" anywhere in it, the marker before its nets
// (without it QM_NetImport finds no net, as in a table given in its place),
// and its encoding. `shown` is its name as given, for the iconv line.
std::vector<cInputFault> NetlistFaults(const std::string& shown, std::string_view bytes);

// The table's faults: a first line that is no header naming the columns Ref,
// Value, Model, Maker and Imp each once; data lines that QM_BomToUnits
// splits otherwise than the header, at another separator or into another
// number of fields (it chooses "," or ";" line by line, so a ";" table with
// a "," in a field loses cells); and its encoding. On none, *numbers is what
// QM_BomToUnits takes ("1 REF VAL MODEL MAKER IMP"); else it is emptied.
std::vector<cInputFault> TableFaults(const std::string& shown, std::string_view bytes,
                                     std::string* numbers);

// The encoding faults of a tagged, connection or symbol file (`shown` is its name as given, for
// the iconv line, and tells a library file by its extension).
std::vector<cInputFault> TaggedFileFaults(const std::string& shown, std::string_view bytes);

// After QM_ExtToUnits of a user's tagged file (not the symbol file), with the run folder as the
// current folder: why the file set nothing on the board, as one message without "chain.sh: " (""
// when it did). `path` is the path the program got, `shown` the name as the user gave it, `prefix`
// the key prefix, `project` the project file the program wrote.
//
// The file is read again as QM_ExtToUnits reads it (its "[>]" records; a
// library file unscrambled), its echo discarded. It set nothing when it
// holds no "[>]" record with a key item and a data item (a table given in
// its place), or when it holds records keyed by "KEY" and none of those
// keys meets a unit of the project (a key prefix other than the board's).
// Records keyed otherwise (by "TYPE" and the like) are taken as they are.
// A file or project that cannot be read now is told so.
std::string TaggedFileSetNothing(const std::string& path, const std::string& shown,
                                 const std::string& prefix, const std::string& project);
