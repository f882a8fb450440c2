/*
 * Tests ParseChainArguments on the chain's command lines and tests the text of ChainUsage. Parsed
 * folds each result into one line, so a whole parse is checked by a single string comparison.
 */
#include "chain/chain_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cKind = cParsedArguments::cKind;

// The parse of `args` in one line: the kind, the fault or the run's
// operands and options.
std::string Parsed(const std::vector<std::string>& args) {
  const cParsedArguments parsed = ParseChainArguments(args);
  switch (parsed.kind) {
    case cKind::kHelp:
      return "help";
    case cKind::kUsage:
      // A bare "usage" comes from a command line that is too short or an option that lacks its
      // value. Only an option placed after the operands gives a fault text.
      return "usage" + (parsed.fault.empty() ? "" : ": " + parsed.fault);
    case cKind::kRun:
      break;
  }
  const cChainArguments& run = parsed.run;
  std::string text = "out=" + run.out + " net=" + run.netlist + " bom=" + run.bom +
                     " prefix=" + run.prefix + " tagged=";
  for (const std::string& tagged : run.tagged) text += "[" + tagged + "]";
  // Unset symbols means the default symbol file, while --no-symbols sets an empty name, printed
  // "[]".
  text += " cons=" + run.cons + " symbols=" + (run.symbols ? "[" + *run.symbols + "]" : "default");
  return text;
}

// Options are read until the first text that is not one, and a later option overrides an earlier
// one ("--cons a --cons b" gives b). From there every text is an operand, even "-x" or "--help".
// However, --cons, --symbols or --no-symbols found after OUT_FOLDER is a fault. Four operands and
// at least one tagged file are needed, and a --help among the options wins over everything.
TEST(ChainArgumentsTest, OptionsComeFirstAndOperandsAreTakenAsGiven) {
  const struct {
    std::vector<std::string> args;
    std::string parsed;
  } cases[] = {
      {{"out", "b.net", "b.csv", "P", "t.qmx"},
       "out=out net=b.net bom=b.csv prefix=P tagged=[t.qmx] cons= symbols=default"},
      {{"--cons", "c.qmx", "--no-symbols", "out", "b.net", "b.csv", "P", "a.qmx", "b.qmx"},
       "out=out net=b.net bom=b.csv prefix=P tagged=[a.qmx][b.qmx] cons=c.qmx symbols=[]"},
      {{"--no-symbols", "--symbols", "s.qmx", "out", "b.net", "b.csv", "", "t.qmx"},
       "out=out net=b.net bom=b.csv prefix= tagged=[t.qmx] cons= symbols=[s.qmx]"},
      {{"--cons", "a", "--cons", "b", "-x", "-n.net", "b.csv", "P", "-"},
       "out=-x net=-n.net bom=b.csv prefix=P tagged=[-] cons=b symbols=default"},
      {{"out", "b.net", "b.csv", "P", "t.qmx", "--help"},
       "out=out net=b.net bom=b.csv prefix=P tagged=[t.qmx][--help] cons= symbols=default"},
      {{"--help"}, "help"},
      {{"--cons", "c.qmx", "--help", "out"}, "help"},
      {{}, "usage"},
      {{"out", "b.net", "b.csv", "P"}, "usage"},
      {{"--cons"}, "usage"},
      {{"out", "b.net", "b.csv", "P", "t.qmx", "--symbols"},
       "usage: --symbols comes after OUT_FOLDER: options come first"},
      {{"--symbols"}, "usage"},
      {{"out", "b.net", "b.csv", "P", "t.qmx", "--cons", "c.qmx"},
       "usage: --cons comes after OUT_FOLDER: options come first"},
      {{"out", "--no-symbols"}, "usage: --no-symbols comes after OUT_FOLDER: options come first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Parsed(c.args), c.parsed);
  }
}

TEST(ChainArgumentsTest, UsageNamesTheChainAsStarted) {
  // The program name is taken as given, and the exit codes the chain uses are part of the usage
  // text.
  EXPECT_EQ(ChainUsage("chain.sh"),
            "usage: chain.sh [--cons CONNECTION_FILE] [--symbols SYMBOL_FILE | --no-symbols] "
            "OUT_FOLDER NETLIST BOM KEY_PREFIX TAGGED_FILE... (options first)\n"
            "exit codes: 0 done, 1 a step or the replace failed, 2 a wrong command line, input or "
            "OUT_FOLDER (nothing is run), 128+N ended by signal N\n");
}

}  // namespace
