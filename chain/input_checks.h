#pragma once
// The checks of an input's content before any program runs (a stand-in
// until the full checks land: the netlist's marker and the table's header).

#include <string>
#include <string_view>
#include <vector>

// A fault of an input's content: the problem, told after "the WHAT NAME "
// and before " (looked in FOLDER)" for a relative NAME; further lines, if
// any, printed after it, indented.
struct cInputFault {
  std::string problem;
  std::vector<std::string> more;
};

// The netlist's faults: it must hold "$NETS", the marker before its nets.
std::vector<cInputFault> NetlistFaults(const std::string& shown, std::string_view bytes);

// The table's faults; on none, *numbers is what QM_BomToUnits takes
// ("1 REF VAL MODEL MAKER IMP").
std::vector<cInputFault> TableFaults(const std::string& shown, std::string_view bytes,
                                     std::string* numbers);

// The encoding faults of a tagged, connection or symbol file (given as
// shown, for the iconv line).
std::vector<cInputFault> TaggedFileFaults(const std::string& shown, std::string_view bytes);

// After QM_ExtToUnits of a user's tagged file (not the symbol file), run in
// the run folder: why the file set nothing on the board ("" when it did).
// `path` is the path the program got, `project` the project file it wrote.
std::string TaggedFileSetNothing(const std::string& path, const std::string& shown,
                                 const std::string& prefix, const std::string& project);
