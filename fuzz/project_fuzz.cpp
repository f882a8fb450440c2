// Fuzz target of the project file reader: loading and saving must settle.
// The input is loaded and saved twice; loading and saving that text again
// must give the same bytes.
//
// The first two saves may differ where the file format says so: a text that
// no program wrote can load to a project that its save cannot hold exactly.
// An empty value is saved as "NON", so a connection that found its unit by
// the empty key finds none on the reload; a unit without entries writes no
// line, so the units after it move down on the reload.
//
// A value that holds "UnitNumber:N" is read as one more "UnitNumber" pair
// (every ":" in a value starts a further pair), which starts a new unit when
// N differs from the line's own number. The save numbers the units afresh,
// so such a unit may split on any reload; texts that hold one are not
// compared.

#include <string_view>

#include "common/platform/file_io.h"
#include "common/project_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// The project of `text`, saved; false when the text is refused.
bool LoadAndSave(std::string_view text, std::string* saved) {
  cProject prj;
  cNullStream err;
  if (!cPrjCtrl::LoadProjectText(prj, text, "fuzz.prj", err).ok()) return false;
  *saved = ProjectText(prj);
  return true;
}

// Whether a line of `text` holds "UnitNumber:" more than once.
bool HoldsValueUnitNumber(std::string_view text) {
  constexpr std::string_view kItem = "UnitNumber:";
  for (std::string_view line : SplitTextLines(text)) {
    const size_t first = line.find(kItem);
    if (first != std::string_view::npos && line.find(kItem, first + 1) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string written;
  if (!LoadAndSave(InputText(data, size), &written)) return 0;
  std::string saved, resaved;
  if (!LoadAndSave(written, &saved)) FailFuzz("a saved project is refused", written, "");
  if (!LoadAndSave(saved, &resaved)) FailFuzz("a saved project is refused", saved, "");
  if (resaved != saved && !HoldsValueUnitNumber(saved)) {
    FailFuzz("saving the reloaded project changes it", saved, resaved);
  }
  return 0;
}
