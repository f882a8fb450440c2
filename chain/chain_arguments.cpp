/*
 * Reads the chain's arguments in two stages. TakeOptions takes the option words at the front, and
 * then ParseChainArguments refuses any option word that comes later and takes the operands. The
 * kind stays kUsage unless the whole command line is read.
 */
#include "chain/chain_arguments.h"

#include <algorithm>
#include <array>

namespace {

// Only these words are refused after OUT_FOLDER, so a later "--help" is read as an operand.
constexpr std::array<const char*, 3> kOptions = {"--cons", "--symbols", "--no-symbols"};

bool IsOption(const std::string& word) {
  return std::find(kOptions.begin(), kOptions.end(), word) != kOptions.end();
}

// Takes the options from the front of `args` into `parsed`; the place of the
// first operand, or nothing for a command line that cannot be run.
std::optional<size_t> TakeOptions(const std::vector<std::string>& args, cParsedArguments* parsed) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& word = args[i];
    const bool with_value = word == "--cons" || word == "--symbols";
    // An option that needs a value and has none leaves kUsage with no fault text.
    if (with_value && i + 1 >= args.size()) return std::nullopt;
    if (word == "--cons") {
      parsed->run.cons = args[++i];
    } else if (word == "--symbols") {
      parsed->run.symbols = args[++i];
    } else if (word == "--no-symbols") {
      // The empty text differs from no value: it turns symbols off.
      parsed->run.symbols = "";
    } else if (word == "--help") {
      parsed->kind = cParsedArguments::cKind::kHelp;
      return std::nullopt;
    } else {
      // The first word that is no option ends the options, even one that begins with "-".
      break;
    }
  }
  return i;
}

}  // namespace

cParsedArguments ParseChainArguments(const std::vector<std::string>& args) {
  cParsedArguments parsed;
  const std::optional<size_t> first = TakeOptions(args, &parsed);
  if (!first) return parsed;
  const auto late = std::find_if(args.begin() + *first, args.end(), IsOption);
  if (late != args.end()) {
    parsed.fault = *late + " comes after OUT_FOLDER: options come first";
    return parsed;
  }
  // Fewer than five operands give the usage text with no fault, as with "out net bom P".
  if (args.size() - *first < 5) return parsed;
  cChainArguments& run = parsed.run;
  run.out = args[*first];
  run.netlist = args[*first + 1];
  run.bom = args[*first + 2];
  run.prefix = args[*first + 3];
  run.tagged.assign(args.begin() + *first + 4, args.end());
  parsed.kind = cParsedArguments::cKind::kRun;
  return parsed;
}

std::string ChainUsage(const std::string& name) {
  return "usage: " + name +
         " [--cons CONNECTION_FILE] [--symbols SYMBOL_FILE | --no-symbols] OUT_FOLDER NETLIST BOM "
         "KEY_PREFIX TAGGED_FILE... (options first)\n"
         "exit codes: 0 done, 1 a step or the replace failed, 2 a wrong command line, input or "
         "OUT_FOLDER (nothing is run), 128+N ended by signal N\n";
}
