// qm_gen_board: writes the synthetic inputs of the benchmark for a board of
// a given size. The same options always give the same bytes.
//
//   qm_gen_board [--pins N] [--paths M] [--seed S] [--prefix P] --out DIR
//
// Files written into DIR (which must exist):
//   board.prj        the project that importing board.net under P makes
//   board_paths.prj  the same project with M paths (only when M > 0)
//   board.net        the netlist
//   bom.csv          the bill-of-materials table (columns "1 0 1 2 3 4")
//   pins.txt         the tagged text file of unit and connection records
//   design.txt       the board's design data for the path searches

#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "bench/board_project.h"
#include "bench/board_texts.h"
#include "bench/design_text.h"
#include "bench/synthetic_board.h"
#include "bench/synthetic_paths.h"
#include "common/project_file.h"

namespace {

constexpr uint64_t kDefaultSeed = 20240601;

struct cOptions {
  int pins = 100000;
  int paths = 0;
  uint64_t seed = kDefaultSeed;
  std::string prefix = "BRD";
  std::string out;
};

const char kUsage[] =
    "usage: qm_gen_board [--pins N] [--paths M] [--seed S] [--prefix P] --out DIR\n"
    "Writes a synthetic board of N pins (default 100000) with M paths (default 0) into DIR.\n";

std::optional<long long> ParseNumber(const std::string& text, long long min, long long max) {
  try {
    size_t used = 0;
    const long long n = std::stoll(text, &used);
    if (used != text.size() || n < min || n > max) return std::nullopt;
    return n;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Key prefixes end up in keys, net names and records: letters, digits, "_"
// and "-" only, so that no reader takes a byte of it as a separator.
bool IsPlainPrefix(const std::string& p) {
  if (p.empty()) return false;
  for (char c : p) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

bool ApplyOption(cOptions& o, const std::string& name, const std::string& value) {
  std::optional<long long> n;
  if (name == "--pins" && (n = ParseNumber(value, 1, 50000000))) {
    o.pins = static_cast<int>(*n);
  } else if (name == "--paths" && (n = ParseNumber(value, 0, 100000000))) {
    o.paths = static_cast<int>(*n);
  } else if (name == "--seed" && (n = ParseNumber(value, 0, INT64_MAX))) {
    o.seed = static_cast<uint64_t>(*n);
  } else if (name == "--prefix" && IsPlainPrefix(value)) {
    o.prefix = value;
  } else if (name == "--out" && !value.empty()) {
    o.out = value;
  } else {
    return false;
  }
  return true;
}

std::optional<cOptions> ParseOptions(int argc, char** argv) {
  cOptions o;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || !ApplyOption(o, argv[i], argv[i + 1])) return std::nullopt;
  }
  if (o.out.empty()) return std::nullopt;
  return o;
}

bool WriteFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) write(out);
  out.close();
  if (out) return true;
  std::cerr << "qm_gen_board: cannot write " << path << '\n';
  return false;
}

bool WriteProjects(const cOptions& o, const cSyntheticBoard& board) {
  cProject prj;
  const cBoardUnits units = FillProjectAsImported(board, o.prefix, prj);
  auto write_project = [&prj](std::ostream& out) { cPrjCtrl::WriteProject(out, prj); };
  if (!WriteFile(o.out + "/board.prj", write_project)) return false;
  if (o.paths == 0) return true;
  AddPaths(MakeSyntheticPaths(board, o.paths, o.seed + 1), units, prj);
  return WriteFile(o.out + "/board_paths.prj", write_project);
}

bool WriteAll(const cOptions& o, const cSyntheticBoard& board) {
  return WriteFile(o.out + "/board.net", [&](std::ostream& out) { WriteNetlist(out, board); }) &&
         WriteFile(o.out + "/bom.csv", [&](std::ostream& out) { WriteBom(out, board); }) &&
         WriteFile(o.out + "/pins.txt",
                   [&](std::ostream& out) { WriteTaggedText(out, board, o.prefix, o.seed + 2); }) &&
         WriteFile(o.out + "/design.txt",
                   [&](std::ostream& out) { WriteDesignText(out, board, o.prefix, o.seed + 3); }) &&
         WriteProjects(o, board);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<cOptions> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  const cSyntheticBoard board = MakeSyntheticBoard(options->pins, options->seed);
  if (!WriteAll(*options, board)) return 1;
  std::cout << "parts " << board.parts.size() << " pins " << board.pins.size() << " nets "
            << board.nets.size() << " paths " << options->paths << '\n';
  return 0;
}
