#pragma once
// The input files of a run, checked before any program runs. Each is opened
// once by the rule of path_walk.h, without blocking (so a FIFO swapped in
// never holds the chain), must be a regular file, and is read whole from
// that open file for the checks of its content (input_checks.h). The
// programs open the inputs again by their paths.

#include <string>
#include <vector>

// A fault to tell: its first line (after the chain's name) and the lines
// after it.
struct cFault {
  std::string text;
  std::vector<std::string> more;
};

// What an input is, for its checks and for the messages.
enum class cInputKind { kNetlist, kTable, kTagged, kConnections, kSymbols };

struct cInput {
  cInputKind kind;
  std::string given;  // its path as given; a relative one is taken from the start folder
};

// Checks `inputs`, in their order: first whether each can be read, then
// the content of those that can. Returns every fault; on none,
// `*bom_numbers` is what QM_BomToUnits takes for the table's columns.
std::vector<cFault> CheckInputs(const std::vector<cInput>& inputs, const std::string& start,
                                std::string* bom_numbers);
