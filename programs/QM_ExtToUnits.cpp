// QM_ExtToUnits: merges the unit records ("[>]" lines) of a tagged text file
// into the project's units. Each record is a key item and a data item; the
// data is copied onto every unit the key matches.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "common/program_frame.h"
#include "import/other_file.h"
#include "import/unit_match.h"

int main(int argc, char** argv) {
  cProgram program{"QM_ExtToUnits",
                   "Merges the [>] unit records of a tagged text file into the project's units.",
                   {"PROJECT_IN", "PROJECT_OUT", "TAGGED_FILE"}};
  program.check_inputs = [](const std::vector<std::string>& args) {
    return CheckTaggedFileLinks(args[2]);
  };
  return RunProgram(
      program, argc, argv,
      [](cProject& prj, const cRunContext& ctx) {
        std::optional<cOtherFile> reader;
        Status status =
            LoadTaggedFile(prj.arena, ctx.args[2], kw::TagUnitRecord, ctx.out, ctx.err, &reader);
        if (!status.ok()) return status;
        MergeULL2UL(prj.units, reader->unitRecords);
        return Status::Ok();
      },
      std::cout, std::cerr);
}
