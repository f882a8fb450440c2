#include "import/unit_match.h"

#include <unordered_set>

#include "common/keywords.h"
#include "import/pair_index.h"

namespace {

bool EntryHolds(const cInfo& entry, const std::string& data) {
  if (data == entry.val) return true;
  if (entry.act == kw::MarkAST) return CompareDRC(entry.val, data) == 0;
  if (entry.act == kw::MarkNAST) return CompareStrMojiTanni(entry.val, data) == 0;
  return false;
}

// A key unit that also stands in the unit list changes while the merge runs,
// which the pair index cannot follow.
bool KeysAmongUnits(const cUnitList& units, const cULList& pairs) {
  std::unordered_set<const cUnit*> keys;
  for (const cUnitList& pair : pairs) {
    if (pair.size() >= 2) keys.insert(pair[0]);
  }
  for (const cUnit* unit : units) {
    if (keys.count(unit) != 0) return true;
  }
  return false;
}

void MergeEveryPair(cUnit* unit, const cULList& pairs) {
  for (const cUnitList& pair : pairs) MergeUL2Unit(unit, pair);
}

// Tests the unit only against the candidates the index gives, in pair
// order; the result is that of testing every pair.
void MergeCandidates(cUnit* unit, const cULList& pairs, const cPairIndex& index) {
  cPairCandidates candidates(index, *unit);
  while (const std::optional<size_t> i = candidates.Next()) {
    const cUnitList& pair = pairs[*i];
    if (MatchUnit(pair[0], unit) != 0) continue;
    unit->AddRange(*pair[1]);
    candidates.Wrote(*pair[1], *unit, *i);
  }
}

}  // namespace

void MergeULL2UL(const cUnitList& units, const cULList& pairs) {
  if (pairs.empty()) return;
  if (KeysAmongUnits(units, pairs)) {
    for (cUnit* unit : units) MergeEveryPair(unit, pairs);
    return;
  }
  const cPairIndex index(pairs);
  for (cUnit* unit : units) MergeCandidates(unit, pairs, index);
}

void MergeUL2Unit(cUnit* unit, const cUnitList& pair) {
  if (pair.size() < 2) return;
  if (MatchUnit(pair[0], unit) == 0) unit->AddRange(*pair[1]);
}

// The failures the matching can meet are those of exhausted memory, which
// each program handles once around its whole run.
int MatchUnit(const cUnit* key, const cUnit* unit) { return _MatchUnit(key, unit); }

int _MatchUnit(const cUnit* key, const cUnit* unit) {
  if (key == nullptr || unit == nullptr) return -1;
  for (const cInfo& entry : key->entries()) {
    if (!EntryHolds(entry, unit->GetData(entry.cat))) return -1;
  }
  return 0;
}

// Leftmost matching of the middle pieces is enough: a later occurrence
// would only leave less text for the pieces after it.
int CompareDRC(std::string_view rule, std::string_view target) {
  if (rule.find('*') == std::string_view::npos) return rule == target ? 0 : -1;
  bool first = true;
  for (size_t star; (star = rule.find('*')) != std::string_view::npos; first = false) {
    const std::string_view piece = rule.substr(0, star);
    rule.remove_prefix(star + 1);
    if (piece.empty()) continue;
    if (first) {
      if (!target.starts_with(piece)) return -1;
      target.remove_prefix(piece.size());
      continue;
    }
    const size_t found = target.find(piece);
    if (found == std::string_view::npos) return -1;
    target.remove_prefix(found + piece.size());
  }
  return target.ends_with(rule) ? 0 : -1;
}

int CompareStrMojiTanni(std::string_view me, std::string_view you) {
  if (me.size() > you.size()) return -1;
  for (size_t i = 0; i < me.size(); ++i) {
    if (me[i] != '*' && me[i] != you[i]) return -1;
  }
  return 0;
}
