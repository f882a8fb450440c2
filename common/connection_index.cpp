#include "common/connection_index.h"

#include <array>
#include <cassert>

// Two passes over the list: the first gives every unit its slot and counts
// its connections, the second files each connection under its ends in list
// order. Linear in the length of the list, one hash lookup per end.
cConIndex::cConIndex(const cConList& cons) {
  assert(cons.size() < kNoSlot);
  slot_.reserve(cons.size());
  std::vector<uint32_t> counts;
  std::vector<std::array<uint32_t, 2>> ends(cons.size(), {kNoSlot, kNoSlot});
  auto count = [&](cUnit* u) {
    const auto [it, added] = slot_.try_emplace(u, static_cast<uint32_t>(counts.size()));
    if (added) {
      slots_.push_back({u, 0});
      counts.push_back(0);
    }
    ++counts[it->second];
    return it->second;
  };
  for (size_t k = 0; k < cons.size(); ++k) {
    const cCon& c = cons[k];
    if (c.A == nullptr || c.B == nullptr) continue;
    ends[k][0] = count(c.A);
    ends[k][1] = c.B == c.A ? ends[k][0] : count(c.B);
  }
  slots_.push_back({nullptr, 0});
  for (size_t s = 0; s < counts.size(); ++s) slots_[s + 1].first = slots_[s].first + counts[s];
  links_.resize(slots_.back().first);
  std::vector<uint32_t> next(counts.size());
  for (size_t s = 0; s < counts.size(); ++s) next[s] = slots_[s].first;
  for (size_t k = 0; k < ends.size(); ++k) {
    const auto [a, b] = ends[k];
    if (a == kNoSlot) continue;
    links_[next[a]++] = {static_cast<uint32_t>(k), b};
    if (b != a) links_[next[b]++] = {static_cast<uint32_t>(k), a};
  }
}

uint32_t cConIndex::SlotOf(const cUnit* u) const {
  const auto it = slot_.find(u);
  return it == slot_.end() ? kNoSlot : it->second;
}
