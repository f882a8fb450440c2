// QM_PowerEval: compares the expected and the found level and voltage at
// every power input pin of every part, and writes a verdict onto the pins
// and the part.

#include <iostream>

#include "analysis/pow_logic_check.h"
#include "common/program_frame.h"

int main(int argc, char** argv) {
  const cProgram program{"QM_PowerEval",
                         "Judges the level and voltage at every power input pin of every part.",
                         {"PROJECT_IN", "PROJECT_OUT"}};
  return RunProgram(
      program, argc, argv,
      [](cProject& prj, const cRunContext&) {
        for (cObject& o : prj.objects) cPowLogicCheck::Judge(o);
        return Status::Ok();
      },
      std::cout, std::cerr);
}
