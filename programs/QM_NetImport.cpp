// QM_NetImport: reads a netlist into part, pin and net units and their
// connections, and appends them to the project's unit and connection lists.

#include <iostream>
#include <string>
#include <vector>

#include "common/program_frame.h"
#include "import/input_file.h"
#include "import/net_file.h"

int main(int argc, char** argv) {
  cProgram program{"QM_NetImport",
                   "Appends the parts, pins, nets and connections of a netlist to the project "
                   "(key prefix: the netlist path when left out or empty).",
                   {"PROJECT_IN", "PROJECT_OUT", "NETLIST", "[KEY_PREFIX]"}};
  program.check_inputs = [](const std::vector<std::string>& args) {
    return CheckInputLinks(kNetReader, args[2]);
  };
  return RunProgram(
      program, argc, argv,
      [](cProject& prj, const cRunContext& ctx) {
        cNetFile reader(prj.arena);
        Status status = reader.LoadNetFile(ctx.args[2], ctx.args[3]);
        if (!status.ok()) return status;
        prj.cons.AddRange(reader.cons());
        prj.units.AddRange(reader.units());
        return Status::Ok();
      },
      std::cout, std::cerr);
}
