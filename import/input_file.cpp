/*
 * Builds the import readers' reports of an unreadable input file; CheckInputLinks goes through
 * CannotOpenInput, so a refused link is reported like a failed open.
 */
#include "import/input_file.h"

#include "common/platform/message_box.h"
#include "common/platform/path_walk.h"

Status CannotOpenInput(std::string_view reader, const std::string& path,
                       const cReadFailure& failure) {
  // Built by appends: `"[" + std::string` makes GCC 12 warn of a false
  // overlap (-Wrestrict) in optimized builds.
  std::string head = "[";
  head.append(reader).append("] *** error  ");
  std::string err = ErrorBoxLine(head + "入力ファイルを開けません\n");
  // Only a refused link adds the line with the path and the reason; other read failures keep the
  // fixed texts alone.
  if (failure.refused) err += path + ": " + failure.reason + "\n";
  return Status::Error(kExitInputError, err, head + "入力ファイル(" + path + ")を開けません\n");
}

Status CheckInputLinks(std::string_view reader, const std::string& path) {
  std::string reason = ReadRefusal(path);
  // ReadRefusal's empty text is taken as no refusal, so only a non-empty reason becomes a failure.
  if (reason.empty()) return Status::Ok();
  return CannotOpenInput(reader, path, cReadFailure{false, std::move(reason), true});
}
