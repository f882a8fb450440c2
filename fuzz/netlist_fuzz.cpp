// Fuzz target of the netlist reader: imports the input as QM_NetImport does
// and saves the project.

#include "fuzz/fuzz_support.h"
#include "import/net_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cProject prj;
  cNetFile reader(prj.arena);
  reader.LoadNetText(InputText(data, size), "board.net", std::string(kFuzzKeyPrefix));
  prj.cons.AddRange(reader.cons());
  prj.units.AddRange(reader.units());
  ProjectText(prj);
  return 0;
}
