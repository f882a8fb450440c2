// QM_NetPages: writes one HTML page per net of the project into an output
// folder, and stores each net's column configurations and page name and each
// pin's terminal icons in the project.

#include <iostream>
#include <optional>

#include "common/program_frame.h"
#include "netpages/output_object_list.h"

int main(int argc, char** argv) {
  std::optional<cPageFolder> pages;
  cProgram program{"QM_NetPages",
                   "Writes one HTML page per net into OUTPUT_FOLDER/ (a prefix of the page "
                   "file names: end it with \"/\").",
                   {"PROJECT_IN", "PROJECT_OUT", "OUTPUT_FOLDER/", "[IGNORED]"}};
  program.open_outputs = [&pages](const std::vector<std::string>& args) {
    return cPageFolder::Open(args[2], &pages);
  };
  return RunProgram(
      program, argc, argv,
      [&pages](cProject& prj, const cRunContext& run) {
        return cOutputObjectList::OutTXT_ObjectList(prj.units, prj.paths, run.args[2],
                                                    pages->Writer());
      },
      std::cout, std::cerr);
}
