/*
 * Supplies the fuzz targets with a fixed imported board, the saved text of a project, and an abort
 * that prints two texts before stopping.
 */
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "common/project_file.h"
#include "import/net_file.h"

namespace {

// Two nets over a regulator, two resistors and a capacitor without package.
constexpr std::string_view kSmallBoard =
    "$PACKAGES\n"
    "SOT223 ! LM1117-3.3 ; U1\n"
    "RES0603 ! 10k ; R1 R2\n"
    "$NETS\n"
    "GND ; U1.1 R2.2 C1.2\n"
    "+3V3 ; U1.2 R1.1\n"
    " C1.1\n"
    "$END\n";

}  // namespace

void LoadSmallBoard(cProject& prj) {
  cNetFile reader(prj.arena);
  // The package section comes before the nets here, and the line " C1.1", having no ";", adds C1.1
  // to the "+3V3" net that precedes it.
  reader.LoadNetText(kSmallBoard, "board.net", std::string(kFuzzKeyPrefix));
  prj.cons.AddRange(reader.cons());
  prj.units.AddRange(reader.units());
}

std::string ProjectText(const cProject& prj) {
  std::ostringstream out;
  cPrjCtrl::WriteProject(out, prj);
  return std::move(out).str();
}

void FailFuzz(std::string_view what, std::string_view first, std::string_view second) {
  std::cerr << "fuzz check failed: " << what << "\n--- first\n"
            << first << "\n--- second\n"
            << second << "\n---\n";
  std::abort();
}
