// QM_TraceGnd, QM_TraceVcc and QM_TraceSig: searches the paths from the
// start pins of every part in one search mode and appends them to the
// project's path list, writing path ends and ratings onto the units. One
// source built three times: QM_TRACE_NAME and QM_TRACE_MODE name the
// program and its mode ("GND", "Pow", "All").

#include <iostream>

#include "analysis/path_search.h"
#include "common/program_frame.h"

int main(int argc, char** argv) {
  const cProgram program{QM_TRACE_NAME,
                         "Searches the paths from the start pins of search mode " QM_TRACE_MODE
                         " and appends them to the project's path list.",
                         {"PROJECT_IN", "PROJECT_OUT"}};
  return RunProgram(
      program, argc, argv,
      [](cProject& prj, const cRunContext& run) {
        cPrjCtrl::SearchPaths(prj, QM_TRACE_MODE, run.err);
        return Status::Ok();
      },
      std::cout, std::cerr);
}
