#pragma once
// The file names of the net pages. A page is named "EachDevice_" + the net's
// "KEY" + ".html", and the same name is stored in the net's "Linked". Keys
// hold the netlist's path and net names with '/', blanks and '#', so the
// bytes that could leave the output folder or break a link are replaced,
// and nets whose names then meet are numbered.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// `key` with every control byte (below 0x20), each of / \ : * ? " < > | # %
// and the blank replaced by "_".
std::string SanitizePageKey(std::string_view key);

// Hands out page file names in unit-list order: the first net whose
// sanitized key gives a name takes it; a later one gets "_2", "_3", ... (the
// first number whose name is still free) before ".html".
class cPageNames {
 public:
  std::string Next(std::string_view key);

 private:
  std::unordered_set<std::string> taken_;             // names handed out
  std::unordered_map<std::string, int> next_number_;  // by sanitized key
};
