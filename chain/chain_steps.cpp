/*
 * Builds, from the parsed command line, the list of inputs to check and the list of program steps,
 * each in the order its header gives. The connection and symbol files add an entry only when their
 * path is not empty. The prefix goes to the first two programs, and the table's columns only to
 * QM_BomToUnits.
 */
#include "chain/chain_steps.h"

std::vector<cInput> ChainInputs(const cChainArguments& args, const std::string& symbols) {
  std::vector<cInput> inputs = {{cInputKind::kNetlist, args.netlist},
                                {cInputKind::kTable, args.bom}};
  for (const std::string& tagged : args.tagged) inputs.push_back({cInputKind::kTagged, tagged});
  if (!args.cons.empty()) inputs.push_back({cInputKind::kConnections, args.cons});
  if (!symbols.empty()) inputs.push_back({cInputKind::kSymbols, symbols});
  return inputs;
}

std::vector<cStep> ChainSteps(const cChainArguments& args, const std::string& symbols,
                              const std::string& bom_numbers) {
  std::vector<cStep> steps = {{"QM_NetImport", args.netlist, {args.prefix}},
                              {"QM_BomToUnits", args.bom, {args.prefix, bom_numbers}}};
  for (const std::string& tagged : args.tagged) {
    // Only tagged files get sets_data, so the symbol file's run of the same program is never
    // checked for having set something.
    steps.push_back({"QM_ExtToUnits", tagged, {}, true});
  }
  if (!symbols.empty()) steps.push_back({"QM_ExtToUnits", symbols, {}});
  if (!args.cons.empty()) steps.push_back({"QM_ExtToCons", args.cons, {}});
  for (const char* program :
       {"QM_TraceGnd", "QM_TraceVcc", "QM_TraceSig", "QM_PathReduce", "QM_PowerEval"}) {
    steps.push_back({program, "", {}});
  }
  steps.push_back({"QM_NetPages", "", {"pages/"}});
  return steps;
}
