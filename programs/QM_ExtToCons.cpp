// QM_ExtToCons: appends the connection records ("[&]" lines) of a tagged
// text file to the project's connections, held by their two keys; the next
// load links them to the units whose "KEY" they name.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "common/program_frame.h"
#include "import/other_file.h"

int main(int argc, char** argv) {
  cProgram program{"QM_ExtToCons",
                   "Appends the [&] connection records of a tagged text file to the project.",
                   {"PROJECT_IN", "PROJECT_OUT", "TAGGED_FILE"}};
  program.check_inputs = [](const std::vector<std::string>& args) {
    return CheckTaggedFileLinks(args[2]);
  };
  return RunProgram(
      program, argc, argv,
      [](cProject& prj, const cRunContext& ctx) {
        std::optional<cOtherFile> reader;
        Status status =
            LoadTaggedFile(prj.arena, ctx.args[2], kw::TagConRecord, ctx.out, ctx.err, &reader);
        if (!status.ok()) return status;
        prj.cons.AddRange(reader->conList);
        return Status::Ok();
      },
      std::cout, std::cerr);
}
