#pragma once
// The chain's command line:
//
//   NAME [--cons CONNECTION_FILE] [--symbols SYMBOL_FILE | --no-symbols]
//        OUT_FOLDER NETLIST BOM KEY_PREFIX TAGGED_FILE...
//
// Options come first (the last of --symbols and --no-symbols holds, and the
// last --cons); an option word after OUT_FOLDER is refused. Every operand is
// taken as given, also one that begins with "-". "--help" among the options
// asks for the usage text on standard output.

#include <optional>
#include <string>
#include <vector>

struct cChainArguments {
  std::string out;
  std::string netlist;
  std::string bom;
  std::string prefix;
  std::vector<std::string> tagged;
  std::string cons;                    // "" for none
  std::optional<std::string> symbols;  // nothing: the example's; "" with --no-symbols
};

// What the command line asks for: a run, the usage text (help), or nothing
// it can run (the fault, if any, in `fault`, told before the usage text).
struct cParsedArguments {
  enum class cKind { kRun, kHelp, kUsage };
  cKind kind = cKind::kUsage;
  cChainArguments run;
  std::string fault;
};

// Reads the arguments after the program's name.
cParsedArguments ParseChainArguments(const std::vector<std::string>& args);

// The usage text of the chain named `name`, two lines with their line ends.
std::string ChainUsage(const std::string& name);
