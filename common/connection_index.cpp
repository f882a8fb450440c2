#include "common/connection_index.h"

#include <array>
#include <cassert>
#include <limits>

namespace {

constexpr uint32_t kNoSlot = std::numeric_limits<uint32_t>::max();

}  // namespace

// Two passes over the list: the first gives every unit its slot and counts
// its connections, the second files each connection under its ends in list
// order. Linear in the length of the list, one hash lookup per end.
cConIndex::cConIndex(const cConList& cons) {
  assert(cons.size() < kNoSlot);
  slot_.reserve(cons.size());
  std::vector<uint32_t> counts;
  std::vector<std::array<uint32_t, 2>> ends(cons.size(), {kNoSlot, kNoSlot});
  auto count = [&](const cUnit* u) {
    const auto [it, added] = slot_.try_emplace(u, static_cast<uint32_t>(counts.size()));
    if (added) counts.push_back(0);
    ++counts[it->second];
    return it->second;
  };
  for (size_t k = 0; k < cons.size(); ++k) {
    const cCon& c = cons[k];
    if (c.A) ends[k][0] = count(c.A);
    if (c.B && c.B != c.A) ends[k][1] = count(c.B);
  }
  first_.assign(counts.size() + 1, 0);
  for (size_t s = 0; s < counts.size(); ++s) first_[s + 1] = first_[s] + counts[s];
  cons_.resize(first_.back());
  std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
  for (size_t k = 0; k < ends.size(); ++k) {
    for (uint32_t s : ends[k]) {
      if (s != kNoSlot) cons_[next[s]++] = static_cast<uint32_t>(k);
    }
  }
}

std::span<const uint32_t> cConIndex::Of(const cUnit* u) const {
  const auto it = slot_.find(u);
  if (it == slot_.end()) return {};
  const uint32_t s = it->second;
  return std::span<const uint32_t>(cons_).subspan(first_[s], first_[s + 1] - first_[s]);
}
