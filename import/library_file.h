#pragma once
// Library files: tagged text files with the extension ".qmxlib", stored
// scrambled. Each byte is combined by exclusive or with a byte of a pass
// phrase of four lowercase ASCII letters, the phrase repeated from the start
// of the file; the same operation unscrambles. The phrase is a setting: the
// environment variable QUILLMARK_LIBRARY_PASSPHRASE when it is set, else a
// built-in default.

#include <string>
#include <string_view>

#include "common/status.h"

// The extension that marks a library file, compared byte for byte.
inline constexpr std::string_view kLibraryExtension = ".qmxlib";
// The pass phrase used when the setting is absent.
inline constexpr std::string_view kDefaultLibraryPassPhrase = "quil";
// The environment variable that overrides the default pass phrase.
inline constexpr const char* kLibraryPassPhraseVariable = "QUILLMARK_LIBRARY_PASSPHRASE";

// `buf` with byte i combined with pass[i % pass.size()] by exclusive or.
// Applied twice with the same pass it gives `buf` back; an empty pass leaves
// `buf` as it is.
std::string Buf2Enc(std::string_view buf, std::string_view pass);

// True for exactly four bytes, each 'a' to 'z'.
bool IsLibraryPassPhrase(std::string_view phrase);

// The pass phrase in force: `setting` (the variable's value, null when it is
// not set) or the default. A set value that is not four lowercase ASCII
// letters fails with exit code 2 and a message naming the variable; the
// empty text is refused too.
Status LibraryPassPhrase(const char* setting, std::string* phrase);
