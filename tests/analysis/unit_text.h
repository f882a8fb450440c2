#pragma once
// Test helper: units written as compact text, "TYPE=Pin,IOTYPE=Out": entries
// separated by ",", each a category, "=" and a value, set in this order.

#include <sstream>
#include <string>
#include <string_view>

#include "common/unit.h"

inline void SetEntries(cUnit& u, std::string_view text) {
  std::istringstream in{std::string(text)};
  for (std::string entry; std::getline(in, entry, ',');) {
    const size_t eq = entry.find('=');
    u.SetData(entry.substr(0, eq), eq == std::string::npos ? "" : entry.substr(eq + 1));
  }
}
