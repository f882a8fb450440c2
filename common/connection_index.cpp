#include "common/connection_index.h"

#include <cassert>

// Two passes over the list: the first gives every unit its slot and counts
// its connections, the second files each connection under its ends in list
// order. Linear in the length of the list, one hash lookup per end.
cConIndex::cConIndex(const cConList& cons) : ends_(cons.size(), {kNoSlot, kNoSlot}) {
  assert(cons.size() < kNoSlot);
  slot_.reserve(cons.size());
  std::vector<uint32_t> counts;
  auto count = [&](cUnit* u) {
    const auto [it, added] = slot_.try_emplace(u, static_cast<uint32_t>(units_.size()));
    if (added) {
      units_.push_back(u);
      counts.push_back(0);
    }
    ++counts[it->second];
    return it->second;
  };
  for (size_t k = 0; k < cons.size(); ++k) {
    const cCon& c = cons[k];
    if (c.A == nullptr || c.B == nullptr) continue;
    ends_[k][0] = count(c.A);
    ends_[k][1] = c.B == c.A ? ends_[k][0] : count(c.B);
  }
  first_.assign(counts.size() + 1, 0);
  for (size_t s = 0; s < counts.size(); ++s) first_[s + 1] = first_[s] + counts[s];
  cons_.resize(first_.back());
  std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
  for (size_t k = 0; k < ends_.size(); ++k) {
    const auto [a, b] = ends_[k];
    if (a == kNoSlot) continue;
    cons_[next[a]++] = static_cast<uint32_t>(k);
    if (b != a) cons_[next[b]++] = static_cast<uint32_t>(k);
  }
}

uint32_t cConIndex::SlotOf(const cUnit* u) const {
  const auto it = slot_.find(u);
  return it == slot_.end() ? kNoSlot : it->second;
}

std::span<const uint32_t> cConIndex::Of(const cUnit* u) const {
  const uint32_t slot = SlotOf(u);
  return slot == kNoSlot ? std::span<const uint32_t>() : ConsOf(slot);
}
