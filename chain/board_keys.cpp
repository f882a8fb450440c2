#include "chain/board_keys.h"

#include <algorithm>

#include "common/keywords.h"
#include "import/unit_match.h"

namespace {

std::string_view KeyOf(const cUnit* unit) { return unit->GetData(kw::KEY); }

bool IsPattern(const cInfo& entry) { return entry.act == kw::MarkAST || entry.act == kw::MarkNAST; }

}  // namespace

cBoardKeys::cBoardKeys(const cUnitList& units) : by_key_(units.begin(), units.end()) {
  for (const cUnit* unit : units) {
    keys_.insert(KeyOf(unit));
    if (first_.empty() && KeyOf(unit) != kw::NotHit) first_ = KeyOf(unit);
  }
  std::sort(by_key_.begin(), by_key_.end(),
            [](const cUnit* a, const cUnit* b) { return KeyOf(a) < KeyOf(b); });
}

// A pattern's text before its first "*" must begin every key it matches:
// "<AST>" compares that piece with the key's start, "<NAST>" each of its
// bytes with the key's byte at that place.
bool cBoardKeys::Meets(const cInfo& entry) const {
  if (!IsPattern(entry)) return keys_.count(entry.val) != 0;
  const std::string_view start = std::string_view(entry.val).substr(0, entry.val.find('*'));
  cUnit key;
  key.SetEntry(entry.cat, entry.val, entry.act);
  auto unit = std::lower_bound(by_key_.begin(), by_key_.end(), start,
                               [](const cUnit* u, std::string_view s) { return KeyOf(u) < s; });
  for (; unit != by_key_.end() && KeyOf(*unit).starts_with(start); ++unit) {
    if (MatchUnit(&key, *unit) == 0) return true;
  }
  return false;
}
