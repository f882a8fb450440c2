#pragma once
// What the fuzz targets share: the input as text, a stream that drops what
// the readers report, a small imported board for the merges to work on, the
// saved text of a project, and the way a target stops on a broken promise.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "common/project.h"

// The key prefix of the board's units; the inputs that are merged into the
// board use it too.
inline constexpr std::string_view kFuzzKeyPrefix = "FZ";

// The fuzzer's bytes as text.
inline std::string_view InputText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A stream that discards everything written to it.
class cNullStream : public std::ostream {
 public:
  cNullStream() : std::ostream(nullptr) {}
};

// Imports a small fixed netlist, with the prefix kFuzzKeyPrefix, into `prj`.
void LoadSmallBoard(cProject& prj);

// The bytes that saving `prj` writes.
std::string ProjectText(const cProject& prj);

// Writes `what` and the texts that show it to standard error and aborts, so
// that libFuzzer keeps the input.
[[noreturn]] void FailFuzz(std::string_view what, std::string_view first, std::string_view second);
