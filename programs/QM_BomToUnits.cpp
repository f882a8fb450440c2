// QM_BomToUnits: copies the value, model, maker and "IMP" flag of each row
// of a bill-of-materials table onto the part whose "KEY" is the key prefix,
// ".", and the row's reference.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/program_frame.h"
#include "import/input_file.h"
#include "import/part_file.h"
#include "import/unit_match.h"

namespace {

// The six numbers must be readable before anything is loaded or written.
std::optional<std::string> CheckNumbers(const std::vector<std::string>& args) {
  if (cPartFile::ReadColumns(args[4])) return std::nullopt;
  return "\"" + args[4] +
         "\" is not six decimal integers separated by single blanks (the first data line and "
         "the columns of REF, VAL, MODEL, MAKER and IMP, counted from 0)";
}

}  // namespace

int main(int argc, char** argv) {
  cProgram program{
      "QM_BomToUnits",
      "Copies VALUE, MODEL, MAKER and IMP of each table row onto the part whose KEY is "
      "KEY_PREFIX.REF (an empty KEY_PREFIX: the table path).",
      {"PROJECT_IN", "PROJECT_OUT", "BOM_FILE", "KEY_PREFIX", "\"ROW REF VAL MODEL MAKER IMP\""},
      CheckNumbers};
  program.check_inputs = [](const std::vector<std::string>& args) {
    return CheckInputLinks(kTableReader, args[2]);
  };
  return RunProgram(
      program, argc, argv,
      [](cProject& prj, const cRunContext& ctx) {
        cULList pairs;
        Status status = cPartFile::PFile2UA(prj.arena, &pairs, ctx.args[2], ctx.args[3],
                                            cPartFile::ReadColumns(ctx.args[4]).value());
        if (!status.ok()) return status;
        MergeULL2UL(prj.units, pairs);
        return Status::Ok();
      },
      std::cout, std::cerr);
}
