// Fuzz target of the bill-of-materials reader. The first six bytes give the
// six numbers of the command line, one signed byte each; the rest is the
// table, merged into a small board as QM_BomToUnits does.

#include <array>
#include <string>

#include "fuzz/fuzz_support.h"
#include "import/part_file.h"
#include "import/unit_match.h"

namespace {

constexpr size_t kNumbers = 6;

// The command-line text of the six numbers held by the bytes of `head`.
std::string NumbersText(std::string_view head, std::array<int, kNumbers>* numbers) {
  std::string text;
  for (size_t i = 0; i < kNumbers; ++i) {
    (*numbers)[i] = static_cast<signed char>(head[i]);
    if (i > 0) text += ' ';
    text += std::to_string((*numbers)[i]);
  }
  return text;
}

bool SameNumbers(const cBomColumns& cols, const std::array<int, kNumbers>& numbers) {
  return std::array<int, kNumbers>{cols.start_gyo, cols.nref,   cols.nval,
                                   cols.nmodel,    cols.nmaker, cols.nimp} == numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = InputText(data, size);
  if (input.size() < kNumbers) return 0;
  std::array<int, kNumbers> numbers{};
  const std::string text = NumbersText(input.substr(0, kNumbers), &numbers);
  const std::optional<cBomColumns> cols = cPartFile::ReadColumns(text);
  if (!cols || !SameNumbers(*cols, numbers)) FailFuzz("the numbers read back wrong", text, "");

  cProject prj;
  LoadSmallBoard(prj);
  cULList pairs;
  cPartFile::_PFile2UA(*cols, input.substr(kNumbers), "bom.csv", std::string(kFuzzKeyPrefix),
                       prj.arena, &pairs);
  MergeULL2UL(prj.units, pairs);
  ProjectText(prj);
  return 0;
}
