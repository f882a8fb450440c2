#pragma once
// The file names of the net pages. A page is named "EachDevice_" + the net's
// "KEY" + ".html"; the same name is stored in the net's "Linked" and is the
// target of every link to the page. Keys hold the netlist's path and net
// names with '/', blanks and '#', in whatever encoding the netlist was
// written, so the bytes that could leave the output folder or break a link
// are replaced or escaped, and nets whose names then meet are numbered.

#include <string>
#include <string_view>
#include <vector>

// `key` as a page file name holds it, so that the name is its own link
// target in a page that declares UTF-8:
// - every control byte (below 0x20), each of / \ : * ? " < > | # % and the
//   blank become "_";
// - every byte that is not part of a well-formed UTF-8 sequence (a Latin-1
//   "µ", a lone or truncated piece of a sequence, an overlong form, a
//   surrogate, 0xFE, 0xFF) becomes "_x" and its two upper-case hex digits
//   ("_xB5"), which a browser would otherwise read as U+FFFD;
// - so does the "$" of the placeholder "($DATA_DIR)", which is dropped from
//   links: "(_x24DATA_DIR)".
// Every other byte is kept, so a UTF-8 key without the placeholder keeps its
// name. An escape can meet a key that holds its text ("V_xB5IN"): such names
// are numbered, as PageNamesOf says.
std::string SanitizePageKey(std::string_view key);

// The page file names of the nets whose keys are `keys`, given in unit-list
// order: a different name for each key. A name goes to the first net whose
// sanitized key gives it; a later one gets "_2", "_3", ... (the first
// number whose name is still free) before ".html". The keys that need no
// escape take their names first, in list order, then the others, in list
// order: a key keeps its name whatever escaped keys the project also holds.
std::vector<std::string> PageNamesOf(const std::vector<std::string_view>& keys);
