// Fuzz target of the tagged text reader. The first byte chooses a plain
// file (even) or a library file (odd), which the target stores scrambled
// with the default pass phrase; the rest is the text. The reader takes every
// kind of line, includes too (relative to a private folder); the unit and
// connection records then go into a small board as QM_ExtToUnits and
// QM_ExtToCons take them.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/keywords.h"
#include "fuzz/fuzz_support.h"
#include "import/library_file.h"
#include "import/other_file.h"
#include "import/unit_match.h"

namespace {

// A folder of this process for the input file, removed at exit.
class cWorkFolder {
 public:
  cWorkFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) FailFuzz("no work folder", pattern, "");
    path_ = pattern + "/";
  }
  cWorkFolder(const cWorkFolder&) = delete;
  cWorkFolder& operator=(const cWorkFolder&) = delete;
  ~cWorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes `text` as the only input file of the folder and returns its path.
std::string WriteInput(std::string_view text, bool library) {
  static const cWorkFolder folder;
  const std::string plain = folder.path() + "in.qmx";
  const std::string scrambled = folder.path() + "in" + std::string(kLibraryExtension);
  std::filesystem::remove(library ? plain : scrambled);
  const std::string& path = library ? scrambled : plain;
  const std::string bytes(library ? Buf2Enc(text, kDefaultLibraryPassPhrase) : text);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

std::string EveryTag() {
  return kw::TagPlus + kw::TagDollar + kw::TagAt + kw::TagOs + kw::TagOr + kw::TagTb +
         kw::TagConRecord + kw::TagUnitRecord + kw::TagInclude;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = InputText(data, size);
  if (input.empty()) return 0;
  const std::string path = WriteInput(input.substr(1), (input[0] & 1) != 0);
  cProject prj;
  LoadSmallBoard(prj);
  cOtherFile reader(prj.arena);
  cNullStream out;
  if (!reader.LoadOtherFile(path, EveryTag(), out, out).ok()) return 0;

  MergeULL2UL(prj.units, reader.unitRecords);
  prj.cons.AddRange(reader.conList);
  ProjectText(prj);
  return 0;
}
