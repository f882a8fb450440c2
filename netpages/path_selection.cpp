/*
 * Indexes paths by the keys their units hold, and cuts the paths through a net into rows.
 * cPathsByKey lets the three-argument Add_PathList2Object visit only the paths that hold a net's
 * key rather than all of them. Both forms hand each path to AddRowsOfPath, which finds the net's
 * first occurrence and appends the reversed part up to it, then the part from it on.
 */
#include "netpages/path_selection.h"

#include "common/keywords.h"
#include "common/unit.h"

namespace {

// Appends the rows of `path` through the net of key `key` to `rows`.
void AddRowsOfPath(std::string_view key, const cUnitList& path, cULList& rows) {
  size_t at = 0;
  while (at < path.size() && path[at]->GetData(kw::KEY) != key) ++at;
  if (at == path.size()) return;
  cUnitList before;
  for (size_t i = 0; i <= at; ++i) before.Add(path[i]);
  // Reverse stops at the first unit, counted from the end, whose KEY is kw::NotHit, so this row
  // can be shorter than the part before the net.
  if (before.size() > 1) rows.AddList(Reverse(before));
  if (path.size() - at > 1) {
    cUnitList after;
    after.Reserve(path.size() - at);
    for (size_t i = at; i < path.size(); ++i) after.Add(path[i]);
    rows.AddList(std::move(after));
  }
}

}  // namespace

cPathsByKey::cPathsByKey(const cULList& paths) {
  for (size_t p = 0; p < paths.size(); ++p) {
    for (const cUnit* u : paths[p]) {
      std::vector<uint32_t>& holding = by_key_[u->GetData(kw::KEY)];
      // A path that holds the key twice would otherwise be listed twice; p only grows, so
      // comparing with the last entry is enough.
      if (holding.empty() || holding.back() != p) holding.push_back(static_cast<uint32_t>(p));
    }
  }
}

const std::vector<uint32_t>& cPathsByKey::PathsHolding(std::string_view key) const {
  const auto found = by_key_.find(key);
  return found == by_key_.end() ? none_ : found->second;
}

cULList Add_PathList2Object(const cUnit& net, const cULList& paths) {
  cULList rows;
  const std::string& key = net.GetData(kw::KEY);
  for (const cUnitList& path : paths) AddRowsOfPath(key, path, rows);
  return rows;
}

cULList Add_PathList2Object(const cUnit& net, const cULList& paths,
                            const std::vector<uint32_t>& candidates) {
  cULList rows;
  const std::string& key = net.GetData(kw::KEY);
  for (uint32_t p : candidates) AddRowsOfPath(key, paths[p], rows);
  return rows;
}

cUnitList Reverse(const cUnitList& list) {
  cUnitList reversed;
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i]->GetData(kw::KEY) == kw::NotHit) break;
    reversed.Add(list[i]);
  }
  return reversed;
}
