#include "chain/input_files.h"

#include <cerrno>
#include <optional>

#include "chain/chain_messages.h"
#include "chain/input_checks.h"
#include "common/platform/file_io.h"

namespace {

const char* What(cInputKind kind) {
  switch (kind) {
    case cInputKind::kNetlist:
      return "netlist";
    case cInputKind::kTable:
      return "bill of materials";
    case cInputKind::kTagged:
      return "tagged file";
    case cInputKind::kConnections:
      return "connection file";
    case cInputKind::kSymbols:
      return "symbol file";
  }
  return "input file";
}

// Why an input could not be read, as the fault tells it.
std::string ReadProblem(const cReadFailure& failure) {
  if (failure.refused) return ": " + failure.reason;
  const int err = failure.err;
  if (err == ENOENT || err == ENOTDIR) return "does not exist";
  if (err == EACCES || err == EPERM) return "cannot be read";
  if (err == EISDIR || (err == 0 && failure.reason == kNotARegularFile)) {
    return "is not a regular file";
  }
  return "cannot be read: " + failure.reason;
}

// The bytes of `input`, read once through the programs' own reader (by the
// link rule, without blocking, a regular file only); nothing, with the
// problem in `*problem`.
std::optional<std::string> ReadInput(const cInput& input, std::string* problem) {
  cReadFailure failure;
  std::optional<std::string> bytes = ReadFileBytes(input.given, &failure);
  if (!bytes) *problem = ReadProblem(failure);
  return bytes;
}

std::vector<cInputFault> ContentFaults(const cInput& input, const std::string& bytes,
                                       std::string* bom_numbers) {
  switch (input.kind) {
    case cInputKind::kNetlist:
      return NetlistFaults(input.given, bytes);
    case cInputKind::kTable:
      return TableFaults(input.given, bytes, bom_numbers);
    default:
      return TaggedFileFaults(input.given, bytes);
  }
}

}  // namespace

// Each input's bytes are checked as soon as they are read and let go, so
// only one input is in memory at a time; the faults of the reads are told
// before those of the contents.
std::vector<cFault> CheckInputs(const std::vector<cInput>& inputs, const std::string& start,
                                std::string* bom_numbers) {
  std::vector<cFault> faults;
  std::vector<cFault> content;
  for (const cInput& input : inputs) {
    std::string problem;
    const std::optional<std::string> bytes = ReadInput(input, &problem);
    if (!bytes) {
      faults.push_back({FaultText(What(input.kind), input.given, problem, start), {}});
      continue;
    }
    for (cInputFault& fault : ContentFaults(input, *bytes, bom_numbers)) {
      content.push_back(
          {FaultText(What(input.kind), input.given, fault.problem, start), std::move(fault.more)});
    }
  }
  faults.insert(faults.end(), content.begin(), content.end());
  return faults;
}
