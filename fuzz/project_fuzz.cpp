// Fuzz target of the project file reader: a project that the programs have
// saved must load again and save to the same bytes.
//
// The input itself is first loaded and saved once: a text that no program
// wrote may load to a project that its save cannot hold exactly (an empty
// value is saved as "NON", and a unit without entries writes no line, so
// those after it move down on the reload), and that first save is where
// those changes belong.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string written;
  if (!LoadAndSave(InputText(data, size), &written)) return 0;
  std::string saved, resaved;
  if (!LoadAndSave(written, &saved)) FailFuzz("a saved project is refused", written, "");
  if (!LoadAndSave(saved, &resaved)) FailFuzz("a saved project is refused", saved, "");
  if (resaved != saved) FailFuzz("saving the reloaded project changes it", saved, resaved);
  return 0;
}
