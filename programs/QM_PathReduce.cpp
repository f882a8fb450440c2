// QM_PathReduce: removes from the project's path list every path that a
// longer path contains and every path that turns back into the part it just
// left.

#include <iostream>

#include "common/program_frame.h"

int main(int argc, char** argv) {
  const cProgram program{"QM_PathReduce",
                         "Removes contained and turning-back paths from the project's path list.",
                         {"PROJECT_IN", "PROJECT_OUT"}};
  return RunProgram(
      program, argc, argv,
      [](cProject& prj, const cRunContext&) {
        prj.paths = prj.paths.SimplifyPaths();
        return Status::Ok();
      },
      std::cout, std::cerr);
}
