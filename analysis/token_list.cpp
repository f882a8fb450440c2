/*
 * Scans the list blank by blank, comparing each text before a blank with `x`.
 */
#include "analysis/token_list.h"

bool IsToken(std::string_view x, std::string_view list) {
  for (size_t blank; (blank = list.find(' ')) != std::string_view::npos;) {
    if (list.substr(0, blank) == x) return true;
    list.remove_prefix(blank + 1);
  }
  return false;
}
