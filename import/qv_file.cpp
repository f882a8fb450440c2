#include "import/qv_file.h"

#include <optional>
#include <utility>

#include "common/platform/file_io.h"
#include "common/platform/message_box.h"

namespace {

Status CannotOpen(const std::string& fn) {
  return Status::Error(kExitInputError,
                       ErrorBoxLine("[_PFile2UA] *** error  入力ファイルを開けません\n"),
                       "[_PFile2UA] *** error  入力ファイル(" + fn + ")を開けません\n");
}

}  // namespace

Status cQvFile::Read(const std::string& fn, std::ostream& out, std::string* content) {
  std::optional<std::string> bytes = ReadFileBytes(fn);
  if (!bytes) return CannotOpen(fn);
  out << '<' << *bytes << '>';
  out.flush();
  *content = std::move(*bytes);
  return Status::Ok();
}
