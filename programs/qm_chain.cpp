// qm-chain: runs Quillmark's whole chain on one board into one output
// folder (chain/chain_run.h). examples/chain.sh starts it as "chain.sh",
// the name its messages then begin with.

#include <exception>
#include <string>
#include <vector>

#include "chain/chain_messages.h"
#include "chain/chain_run.h"
#include "chain/ending_signals.h"

namespace {

// The name the chain was started under, for its messages.
std::string NameOf(const char* argv0) {
  const std::string path = argv0 != nullptr && *argv0 != '\0' ? argv0 : "qm-chain";
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, and before any thread: see ending_signals.h.
  const cEndingSignals signals = cEndingSignals::BlockAtStart();
  const cMessages messages(NameOf(argc > 0 ? argv[0] : nullptr));
  cChainEnd end;
  try {
    end = RunChain(std::vector<std::string>(argv + 1, argv + argc), messages, signals);
  } catch (const std::exception& e) {
    messages.Say(std::string("internal error: ") + e.what());
    return 3;
  }
  if (end.signal != 0) signals.EndBy(end.signal);
  return end.exit_code;
}
