#pragma once
// Names for generated test data: a prefix followed by a number.

#include <concepts>
#include <string>

// "K" and 12 give "K12". Appending with += keeps GCC 12 from a false
// -Wrestrict warning on the inlined "K" + std::to_string(12) of Release builds.
template <std::integral Int>
std::string Numbered(std::string prefix, Int number) {
  prefix += std::to_string(number);
  return prefix;
}
