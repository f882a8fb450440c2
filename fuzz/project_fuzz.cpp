// Fuzz target of the project file reader: loading and saving must settle.
// The input is loaded and saved twice; loading and saving that text again
// must give the same bytes.
//
// The first two saves may differ where the file format says so: a text that
// no program wrote can load to a project that its save cannot hold exactly.
// An empty value is saved as "NON", so a connection that found its unit by
// the empty key finds none on the reload; a unit without entries writes no
// line, so the units after it move down on the reload.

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
