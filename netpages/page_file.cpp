#include "netpages/page_file.h"

#include <cstring>

Status cPageFolder::Open(const std::string& prefix, std::optional<cPageFolder>* folder) {
  const size_t name_start = prefix.rfind('/') + 1;  // 0 without a folder part
  const std::string path = name_start == 0 ? "." : prefix.substr(0, name_start);
  cWriteFailure failure;
  cFound found{FindWriteFolder(path, &failure), failure.err};
  if (!failure.refusal.empty()) {
    return Status::Error(kExitInputError, "cannot write page files " + failure.refusal + "\n");
  }
  folder->emplace(cPageFolder(name_start, std::move(found)));
  return Status::Ok();
}

cPageWriter cPageFolder::Writer() const {
  return [this](const std::string& path, std::string_view bytes, std::string* error) {
    if (found_.place) return ReplaceFileIn(*found_.place, path.substr(name_start_), bytes, error);
    *error = std::strerror(found_.err);
    return false;
  };
}
