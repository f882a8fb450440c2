#include "chain/board_keys.h"

#include <algorithm>

#include "common/keywords.h"
#include "import/unit_match.h"

namespace {

std::string_view KeyOf(const cUnit* unit) { return unit->GetData(kw::KEY); }

std::string Reversed(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

bool IsPattern(const cInfo& entry) { return entry.act == kw::MarkAST || entry.act == kw::MarkNAST; }

// Whether a key unit of `entry` alone matches one of the units in
// [begin, end), which `unit_of` gives.
template <typename It, typename UnitOf>
bool AnyMatches(const cInfo& entry, It begin, It end, UnitOf unit_of) {
  cUnit key;
  key.SetEntry(entry.cat, entry.val, entry.act);
  return std::any_of(begin, end,
                     [&](const auto& item) { return MatchUnit(&key, unit_of(item)) == 0; });
}

}  // namespace

cBoardKeys::cBoardKeys(const cUnitList& units) : by_key_(units.begin(), units.end()) {
  by_end_.reserve(units.size());
  for (const cUnit* unit : units) {
    keys_.insert(KeyOf(unit));
    by_end_.emplace_back(Reversed(KeyOf(unit)), unit);
    if (first_.empty() && KeyOf(unit) != kw::NotHit) first_ = KeyOf(unit);
  }
  std::sort(by_key_.begin(), by_key_.end(),
            [](const cUnit* a, const cUnit* b) { return KeyOf(a) < KeyOf(b); });
  std::sort(by_end_.begin(), by_end_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The keys that begin with `start`: sorted by key, they are sorted by
// their first start.size() bytes too, so the range is found by bisection.
std::pair<cBoardKeys::cUnitIt, cBoardKeys::cUnitIt> cBoardKeys::Beginning(
    std::string_view start) const {
  const auto head = [n = start.size()](const cUnit* u) { return KeyOf(u).substr(0, n); };
  const auto first = std::partition_point(by_key_.begin(), by_key_.end(),
                                          [&](const cUnit* u) { return head(u) < start; });
  const auto last =
      std::partition_point(first, by_key_.end(), [&](const cUnit* u) { return head(u) == start; });
  return {first, last};
}

std::pair<cBoardKeys::cByEnd::const_iterator, cBoardKeys::cByEnd::const_iterator>
cBoardKeys::Ending(std::string_view end) const {
  const std::string reversed = Reversed(end);
  const auto head = [n = end.size()](const auto& item) {
    return std::string_view(item.first).substr(0, n);
  };
  const auto first = std::partition_point(by_end_.begin(), by_end_.end(),
                                          [&](const auto& item) { return head(item) < reversed; });
  const auto last = std::partition_point(first, by_end_.end(),
                                         [&](const auto& item) { return head(item) == reversed; });
  return {first, last};
}

bool cBoardKeys::MeetsAny(const std::vector<const cInfo*>& keys) const {
  for (const cInfo* key : keys) {
    if (!IsPattern(*key) && Meets(*key)) return true;
  }
  std::set<std::pair<std::string_view, std::string_view>> tried;
  for (const cInfo* key : keys) {
    if (IsPattern(*key) && tried.emplace(key->val, key->act).second && Meets(*key)) return true;
  }
  return false;
}

// A pattern's text before its first "*" begins every key it matches:
// "<AST>" compares that piece with the key's start, "<NAST>" each of its
// bytes with the key's byte at that place. "<AST>" also compares the piece
// after its last "*" with the key's end.
bool cBoardKeys::Meets(const cInfo& entry) const {
  if (!IsPattern(entry)) return keys_.count(entry.val) != 0;
  const std::string_view pattern = entry.val;
  const auto [first, last] = Beginning(pattern.substr(0, pattern.find('*')));
  const auto unit = [](const cUnit* u) { return u; };
  if (entry.act == kw::MarkNAST) return AnyMatches(entry, first, last, unit);
  const auto [end_first, end_last] = Ending(pattern.substr(pattern.rfind('*') + 1));
  if (end_last - end_first < last - first) {
    return AnyMatches(entry, end_first, end_last, [](const auto& item) { return item.second; });
  }
  return AnyMatches(entry, first, last, unit);
}
