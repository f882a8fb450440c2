#include "import/pair_index.h"

#include <algorithm>

#include "common/keywords.h"

namespace {

// True when only exact equality of the unit's value can satisfy `entry`: a
// plain entry, or a wildcard rule without "*" (which compares exactly).
bool IsExactOnly(const cInfo& entry) {
  if (entry.act == kw::MarkNAST) return false;
  if (entry.act == kw::MarkAST) return entry.val.find('*') == std::string::npos;
  return true;
}

}  // namespace

cPairIndex::cPairIndex(const cULList& pairs) {
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].size() < 2) continue;
    File(*pairs[i][0], i);
  }
}

void cPairIndex::File(const cUnit& key, size_t pair) {
  for (const cInfo& entry : key.entries()) {
    if (!IsExactOnly(entry)) continue;
    auto found = by_category_.find(entry.cat);
    if (found == by_category_.end()) {
      categories_.push_back(entry.cat);
      found = by_category_.emplace(entry.cat, ValueMap()).first;
    }
    found->second[entry.val].push_back(pair);
    return;
  }
  unanchored_.push_back(pair);
}

const std::vector<size_t>* cPairIndex::Find(std::string_view cat, std::string_view val) const {
  const auto by_cat = by_category_.find(cat);
  if (by_cat == by_category_.end()) return nullptr;
  const auto by_val = by_cat->second.find(val);
  return by_val == by_cat->second.end() ? nullptr : &by_val->second;
}

bool cPairIndex::IsFiledCategory(std::string_view cat) const {
  return by_category_.find(cat) != by_category_.end();
}

cPairCandidates::cPairCandidates(const cPairIndex& index, const cUnit& unit) : index_(index) {
  Open(&index.unanchored(), 0);
  for (const std::string& cat : index.categories()) {
    Open(index.Find(cat, unit.GetData(cat)), 0);
  }
}

void cPairCandidates::Open(const std::vector<size_t>* list, size_t from_pos) {
  if (list == nullptr || from_pos >= list->size() || open_.count(list) != 0) return;
  heads_.push(Cursor{list, from_pos});
  open_.insert(list);
}

// Several cursors may hold the same pair; pairs come out in ascending order,
// so a repeat is one not above the last pair returned.
std::optional<size_t> cPairCandidates::Next() {
  while (!heads_.empty()) {
    Cursor cursor = heads_.top();
    heads_.pop();
    const size_t pair = cursor.head();
    if (++cursor.pos < cursor.list->size()) {
      heads_.push(cursor);
    } else {
      open_.erase(cursor.list);
    }
    if (last_ && pair <= *last_) continue;
    last_ = pair;
    return pair;
  }
  return std::nullopt;
}

// A list that still has a cursor is covered: its cursor stands at or after
// the first pair above `done`. Otherwise the pairs above `done` are opened.
void cPairCandidates::Wrote(const cUnit& data, const cUnit& unit, size_t done) {
  for (const cInfo& entry : data.entries()) {
    if (!index_.IsFiledCategory(entry.cat)) continue;
    const std::vector<size_t>* list = index_.Find(entry.cat, unit.GetData(entry.cat));
    if (list == nullptr) continue;
    const auto after = std::upper_bound(list->begin(), list->end(), done);
    Open(list, static_cast<size_t>(after - list->begin()));
  }
}
