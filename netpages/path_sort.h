#pragma once
// The order of the rows of a net page's path tree: a merge sort whose
// pairing of sub-lists is fixed, so that rows comparing equal always land in
// the same place, with the row comparison SwapUnit.
//
// A direction is "up" (ascending) or "down" (descending); any other text
// makes every "before" test false. Texts compare byte by byte as unsigned
// values, numbers as integers.

#include <string_view>
#include <vector>

#include "common/ul_list.h"

class cUnit;
class cUnitList;

// `x` before `y` by direction `dir`.
bool Before(std::string_view x, std::string_view y, std::string_view dir);
bool Before(int x, int y, std::string_view dir);

// Pins compared by their "PIN" as numbers (a text without a number is 0).
bool SwapUnit_PinNum(const cUnit& me, const cUnit& you, std::string_view dir);
// Pins compared by the letters, then the number of their "PIN"s split into
// runs ("A10": "A", 10). A missing run is the empty text.
bool SwapUnit_PinAlphaNum(const cUnit& me, const cUnit& you, std::string_view dir);

// Whether row `me` goes before row `you`, decided at their first position
// with different "KEY"s: different "TYPE"s by `dir_type`; two pins of one
// part by their "PIN" (natural order, by the shape of `me`'s "PIN") and
// `dir_pin`; pins of different parts by the next unit's "RTYPE"
// (`dir_next_rtype`), then its "KEY" (`dir_next_key`); anything else is not
// before. When one row is the start of the other, by their lengths and
// `dir_type`.
bool SwapUnit(const cUnitList& me, const cUnitList& you, std::string_view dir_pin,
              std::string_view dir_type, std::string_view dir_next_rtype,
              std::string_view dir_next_key);

namespace cSortMS {

// The page order: SwapUnit with pins ascending, types descending, next
// part kinds descending and next keys ascending.
bool Compare(const cUnitList& a, const cUnitList& b);

// The rows of `rows` in sorted order. The input is cut into one-row
// sub-lists, and passes merge them until one is left: each pass merges the
// first with the second sub-list, then steps one sub-list on and merges it
// with the one after its neighbour, and so on (eight sub-lists 1..8 give
// 12, 35, 47, 6, 8). A merge takes the left row when Compare says it goes
// before the right one, else the right row.
std::vector<const cUnitList*> MergeSort(const std::vector<const cUnitList*>& rows);

}  // namespace cSortMS

// Copies of the rows of `paths` in sorted order, sharing their units.
cULList SortPathList(const cULList& paths);
