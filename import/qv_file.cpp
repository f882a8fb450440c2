/*
 * Reads a file whole, then echoes its bytes between angle brackets on the console before handing
 * them to the caller.
 */
#include "import/qv_file.h"

#include <optional>
#include <utility>

#include "common/platform/file_io.h"
#include "import/input_file.h"

Status cQvFile::Read(const std::string& fn, std::ostream& out, std::string* content) {
  cReadFailure failure;
  std::optional<std::string> bytes = ReadFileBytes(fn, &failure);
  if (!bytes) return CannotOpenInput(kTableReader, fn, failure);
  // The echo comes before the bytes are moved into `content`.
  out << '<' << *bytes << '>';
  out.flush();
  *content = std::move(*bytes);
  return Status::Ok();
}
