/*
 * Orders the rows of a path tree by a merge sort over pointers to the rows. SortPathList collects
 * the pointers, cSortMS::MergeSort merges one-row sub-lists pass by pass, and each merge asks
 * cSortMS::Compare, which is SwapUnit with the page's fixed directions. SwapUnit finds the first
 * position where the rows' KEYs differ, and FirstDifference decides there by TYPE, then PIN, then
 * the next unit's RTYPE and KEY. Before turns a direction text into ascending, descending or
 * never.
 */
#include "netpages/path_sort.h"

#include <algorithm>
#include <list>
#include <string>

#include "common/keywords.h"
#include "common/string_helpers.h"
#include "common/unit.h"
#include "common/unit_list.h"

namespace {

using cRows = std::vector<const cUnitList*>;

// Run `i` of `runs`, or the empty text when there is none.
std::string_view RunAt(const std::vector<std::string>& runs, size_t i) {
  return i < runs.size() ? std::string_view(runs[i]) : std::string_view();
}

bool SamePartPins(const cUnit& a, const cUnit& b, std::string_view dir_pin) {
  const std::string& pin = a.GetData(kw::PIN);
  const std::vector<std::string> runs = SplitDigitRuns(pin);
  // Two runs with a non-digit first byte is a letters-then-number pin such as "A10", and one run
  // starting with a digit is a plain number. Anything else, such as "A10B", compares as text. Only
  // `a`'s pin picks the comparison.
  if (runs.size() == 2 && !IsDigit(pin[0])) return SwapUnit_PinAlphaNum(a, b, dir_pin);
  if (runs.size() == 1 && IsDigit(pin[0])) return SwapUnit_PinNum(a, b, dir_pin);
  return Before(pin, b.GetData(kw::PIN), dir_pin);
}

// The value of `cat` of the unit after position `i` of `row`, or the empty
// text when `i` is the last position.
std::string_view NextData(const cUnitList& row, size_t i, const std::string& cat) {
  return i + 1 < row.size() ? std::string_view(row[i + 1]->GetData(cat)) : std::string_view();
}

// The decision at position `i`, the first where the rows' "KEY"s differ.
bool FirstDifference(const cUnitList& me, const cUnitList& you, size_t i, std::string_view dir_pin,
                     std::string_view dir_type, std::string_view dir_next_rtype,
                     std::string_view dir_next_key) {
  const cUnit& a = *me[i];
  const cUnit& b = *you[i];
  const std::string& type_a = a.GetData(kw::TYPE);
  const std::string& type_b = b.GetData(kw::TYPE);
  if (type_a != type_b) return Before(type_a, type_b, dir_type);
  // Two units of one type that are not pins: neither row goes before the other, so the merge takes
  // the right row.
  if (type_a != kw::Pin) return false;
  if (a.GetData(kw::DEVKEY) == b.GetData(kw::DEVKEY)) return SamePartPins(a, b, dir_pin);
  const std::string_view rtype_a = NextData(me, i, kw::RTYPE);
  const std::string_view rtype_b = NextData(you, i, kw::RTYPE);
  // Pins of different parts are judged one unit further on, where a row ending at the pin gives
  // the empty text.
  if (rtype_a != rtype_b) return Before(rtype_a, rtype_b, dir_next_rtype);
  return Before(NextData(me, i, kw::KEY), NextData(you, i, kw::KEY), dir_next_key);
}

cRows MergeEach(const cRows& left, const cRows& right) {
  cRows merged;
  merged.reserve(left.size() + right.size());
  size_t l = 0, r = 0;
  while (l < left.size() && r < right.size()) {
    // A false Compare, equal rows included, takes the right row first.
    if (cSortMS::Compare(*left[l], *right[r])) {
      merged.push_back(left[l++]);
    } else {
      merged.push_back(right[r++]);
    }
  }
  // At most one side still has rows, and they are appended in their order.
  merged.insert(merged.end(), left.begin() + static_cast<std::ptrdiff_t>(l), left.end());
  merged.insert(merged.end(), right.begin() + static_cast<std::ptrdiff_t>(r), right.end());
  return merged;
}

// One pass over the sub-lists, merging as MergeSort describes.
void MergePass(std::list<cRows>& lists) {
  auto p = lists.begin();
  auto q = std::next(p);
  while (p != lists.end() && q != lists.end()) {
    *p = MergeEach(*p, *q);
    lists.erase(q);
    ++p;
    // Returning when fewer than two sub-lists remain from p keeps std::next(p, 2) from stepping
    // past end.
    if (p == lists.end() || std::next(p) == lists.end()) return;
    q = std::next(p, 2);
  }
}

}  // namespace

bool Before(std::string_view x, std::string_view y, std::string_view dir) {
  if (dir == kw::DirUp) return x < y;
  if (dir == kw::DirDown) return x > y;
  return false;
}

bool Before(int x, int y, std::string_view dir) {
  if (dir == kw::DirUp) return x < y;
  if (dir == kw::DirDown) return x > y;
  return false;
}

bool SwapUnit_PinNum(const cUnit& me, const cUnit& you, std::string_view dir) {
  return Before(String2Int(me.GetData(kw::PIN)), String2Int(you.GetData(kw::PIN)), dir);
}

bool SwapUnit_PinAlphaNum(const cUnit& me, const cUnit& you, std::string_view dir) {
  const std::vector<std::string> runs_a = SplitDigitRuns(me.GetData(kw::PIN));
  const std::vector<std::string> runs_b = SplitDigitRuns(you.GetData(kw::PIN));
  // Letters decide first; only equal letters fall to the number run, where ascending puts "A9"
  // before "A10".
  if (RunAt(runs_a, 0) != RunAt(runs_b, 0)) return Before(RunAt(runs_a, 0), RunAt(runs_b, 0), dir);
  return Before(String2Int(RunAt(runs_a, 1)), String2Int(RunAt(runs_b, 1)), dir);
}

bool SwapUnit(const cUnitList& me, const cUnitList& you, std::string_view dir_pin,
              std::string_view dir_type, std::string_view dir_next_rtype,
              std::string_view dir_next_key) {
  const size_t common = std::min(me.size(), you.size());
  for (size_t i = 0; i < common; ++i) {
    if (me[i]->GetData(kw::KEY) == you[i]->GetData(kw::KEY)) continue;
    return FirstDifference(me, you, i, dir_pin, dir_type, dir_next_rtype, dir_next_key);
  }
  // One row is the start of the other: their count()s compare by dir_type, and with Compare's
  // "down" the larger goes first.
  return Before(me.count(), you.count(), dir_type);
}

namespace cSortMS {

bool Compare(const cUnitList& a, const cUnitList& b) {
  return SwapUnit(a, b, kw::DirUp, kw::DirDown, kw::DirDown, kw::DirUp);
}

std::vector<const cUnitList*> MergeSort(const std::vector<const cUnitList*>& rows) {
  std::list<cRows> lists;
  for (const cUnitList* row : rows) lists.push_back(cRows{row});
  while (lists.size() > 1) MergePass(lists);
  return lists.empty() ? cRows() : std::move(lists.front());
}

}  // namespace cSortMS

cULList SortPathList(const cULList& paths) {
  cRows rows;
  rows.reserve(paths.size());
  for (const cUnitList& path : paths) rows.push_back(&path);
  cULList sorted;
  for (const cUnitList* row : cSortMS::MergeSort(rows)) sorted.Add(*row);
  return sorted;
}
