#include "chain/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "chain/input_checks.h"
#include "common/platform/path_walk.h"
#include "common/platform/unique_fd.h"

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

// "the WHAT NAME PROBLEM", with the folder a relative NAME was taken from.
std::string FaultText(const cInput& input, const std::string& problem, const std::string& start) {
  std::string text = "the " + std::string(What(input.kind)) + " " + input.given +
                     (problem[0] == ':' ? "" : " ") + problem;
  if (input.given.empty() || input.given[0] != '/') text += " (looked in " + start + ")";
  return text;
}

// Why the open of an input failed with `err`, as the fault tells it.
std::string OpenProblem(int err, const std::string& refusal) {
  if (!refusal.empty()) return ": " + refusal;
  if (err == ENOENT || err == ENOTDIR) return "does not exist";
  if (err == EACCES || err == EPERM) return "cannot be read";
  return "cannot be read: " + std::string(std::strerror(err));
}

// The bytes of the regular file open as `fd`; nothing, with the problem in
// `*problem`, for anything else or a failed read.
std::optional<std::string> ReadOpenFile(int fd, std::string* problem) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *problem = "is not a regular file";
    return std::nullopt;
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *problem = "cannot be read: " + std::string(std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// The bytes of `input`; nothing, with the problem in `*problem`.
std::optional<std::string> ReadInput(const cInput& input, std::string* problem) {
  std::string refusal;
  const cFd fd(OpenToRead(input.given, O_NONBLOCK | O_NOCTTY | O_CLOEXEC, &refusal));
  if (!fd.ok()) {
    *problem = OpenProblem(errno, refusal);
    return std::nullopt;
  }
  return ReadOpenFile(fd.get(), problem);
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
      faults.push_back({FaultText(input, problem, start), {}});
      continue;
    }
    for (cInputFault& fault : ContentFaults(input, *bytes, bom_numbers)) {
      content.push_back({FaultText(input, fault.problem, start), std::move(fault.more)});
    }
  }
  faults.insert(faults.end(), content.begin(), content.end());
  return faults;
}
