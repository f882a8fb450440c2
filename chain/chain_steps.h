#pragma once
// What a run of the chain reads and runs, as its command line gives it.
// The inputs in the order they are checked: the netlist, the table, the
// tagged files, the connection file and the symbol file. The steps in the
// order they run: QM_NetImport, QM_BomToUnits, QM_ExtToUnits of each tagged
// file as given and then of the symbol file (which chooses by the types the
// tagged files give), QM_ExtToCons of the connection file, QM_TraceGnd,
// QM_TraceVcc, QM_TraceSig, QM_PathReduce, QM_PowerEval and QM_NetPages.

#include <string>
#include <vector>

#include "chain/chain_arguments.h"
#include "chain/input_files.h"

// One program's run on the project, which it gets as its first two
// arguments.
struct cStep {
  std::string program;
  std::string file;               // the input file as given; "" for none
  std::vector<std::string> args;  // its arguments after the file
  bool sets_data = false;         // a user's tagged file, which must set something
};

// The inputs of `args`; `symbols` is the symbol file to read ("" for none).
std::vector<cInput> ChainInputs(const cChainArguments& args, const std::string& symbols);

// The steps of `args`, with the table's columns `bom_numbers`.
std::vector<cStep> ChainSteps(const cChainArguments& args, const std::string& symbols,
                              const std::string& bom_numbers);
