#pragma once
// Where the chain finds what it runs: the ten programs, in BIN_DIR when it
// is set, else in the chain's own folder; and the example data (the default
// symbol file and the page assets' script), in QM_EXAMPLES_DIR when it is
// set (the script that starts the chain sets it to its own folder), else in
// the source tree's examples folder that the chain was built from.

#include <string>
#include <vector>

struct cChainPlaces {
  std::string bin;       // the programs' folder, absolute
  std::string examples;  // the example data's folder, absolute
  std::string checkout;  // the folder of the examples' checkout, for how to build
};

// The chain's programs in the order they run.
inline constexpr const char* kChainPrograms[] = {
    "QM_NetImport", "QM_BomToUnits", "QM_ExtToUnits", "QM_ExtToCons", "QM_TraceGnd",
    "QM_TraceVcc",  "QM_TraceSig",   "QM_PathReduce", "QM_PowerEval", "QM_NetPages"};

// `path` made absolute from the folder `start` (absolute): the chain hands
// its programs paths that do not depend on the folder they run in.
std::string Absolute(const std::string& path, const std::string& start);

// The places for a chain started in the folder `start` (absolute), as the
// environment gives them.
cChainPlaces FindChainPlaces(const std::string& start);

// The message that says how to get the programs when one of them is
// missing from `places.bin` (no regular file that this user may run): its
// first line and the lines after it; none when all are there.
std::vector<std::string> MissingPrograms(const cChainPlaces& places);
