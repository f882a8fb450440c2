/*
 * Scrambles library text by exclusive or with a repeating pass phrase, and picks that phrase from
 * a setting after checking its form.
 */
#include "import/library_file.h"

std::string Buf2Enc(std::string_view buf, std::string_view pass) {
  std::string out(buf);
  if (pass.empty()) return out;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(out[i] ^ pass[i % pass.size()]);
  return out;
}

bool IsLibraryPassPhrase(std::string_view phrase) {
  if (phrase.size() != 4) return false;
  for (char c : phrase) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

Status LibraryPassPhrase(const char* setting, std::string* phrase) {
  if (setting == nullptr) {
    *phrase = kDefaultLibraryPassPhrase;
    return Status::Ok();
  }
  if (!IsLibraryPassPhrase(setting)) {
    return Status::Error(kExitUsage, std::string(kLibraryPassPhraseVariable) +
                                         " must be four lowercase ASCII letters (a to z)\n");
  }
  *phrase = setting;
  return Status::Ok();
}
