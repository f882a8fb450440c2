// The path-list filters of cULList.
//
// The inclusion filter asks, for every path A, whether some longer path B
// starts with A's "KEY" sequence, read from B's start or from B's end.
// Comparing every pair costs O(paths^2 * length). Instead every path's
// whole sequence is filed under a hash, and every proper start of every
// path, read both ways, is looked up among them: a hit of the same length
// whose keys compare equal drops that path. Paths of equal length (even
// identical or mutually reversed ones) never drop each other. The cost is
// linear in the total length of the paths, and the starts are looked up on
// several threads; the hashes only find candidates, the keys decide.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/keywords.h"
#include "common/parallel.h"
#include "common/ul_list.h"
#include "common/unit.h"

namespace {

constexpr size_t kMinPiecePaths = 1 << 12;

// Spreads the bits of a hash (the final mix of MurmurHash3).
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

// The hash of a key sequence, one key longer: H(k1..kj) = H(k1..kj-1) * B + h(kj).
uint64_t Extend(uint64_t hash, uint64_t key) {
  constexpr uint64_t kBase = 0x9e3779b97f4a7c15ULL;
  return hash * kBase + key;
}

// The hashes of the "KEY" texts of a path's units, in path order.
void KeyHashes(const cUnitList& path, std::vector<uint64_t>* hashes) {
  hashes->clear();
  for (const cUnit* u : path) {
    hashes->push_back(Mix(std::hash<std::string_view>()(u->GetData(kw::KEY))));
  }
}

uint64_t WholeHash(const std::vector<uint64_t>& keys) {
  uint64_t hash = 0;
  for (uint64_t key : keys) hash = Extend(hash, key);
  return hash;
}

// The paths by the hash of their whole key sequence: an open-addressing
// table of each hash's first path, and a chain to the next path with the
// same hash.
class cPathsByHash {
 public:
  explicit cPathsByHash(const std::vector<uint64_t>& whole)
      : slots_(std::bit_ceil(2 * whole.size() + 2)), next_(whole.size(), kNone) {
    for (size_t p = whole.size(); p-- > 0;) {
      Slot& slot = slots_[SlotOf(whole[p])];
      next_[p] = slot.first;
      slot = Slot{whole[p], static_cast<uint32_t>(p)};
    }
  }

  // Calls f(p) for every path p whose whole hash is `hash`, in path order.
  template <typename F>
  void ForEach(uint64_t hash, F&& f) const {
    const Slot& slot = slots_[SlotOf(hash)];
    for (uint32_t p = slot.first; p != kNone; p = next_[p]) f(p);
  }

 private:
  static constexpr uint32_t kNone = ~uint32_t{0};
  struct Slot {
    uint64_t hash = 0;
    uint32_t first = kNone;
  };

  // The slot of `hash`, or the empty slot where it belongs.
  size_t SlotOf(uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Mix(hash) & mask;; i = (i + 1) & mask) {
      if (slots_[i].first == kNone || slots_[i].hash == hash) return i;
    }
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::vector<uint32_t> next_;
};

// Whether `a`'s keys are the first a.size() keys of `b`, read backward
// when `backward`.
bool StartsWith(const cUnitList& b, const cUnitList& a, bool backward) {
  for (size_t i = 0; i < a.size(); ++i) {
    const cUnit* other = b[backward ? b.size() - 1 - i : i];
    if (a[i] != other && a[i]->GetData(kw::KEY) != other->GetData(kw::KEY)) return false;
  }
  return true;
}

// Marks every path that the inclusion filter drops.
std::vector<char> IncludedPaths(const std::vector<cUnitList>& paths) {
  std::vector<uint64_t> whole(paths.size());
  ParallelForRanges(paths.size(), kMinPiecePaths, [&](cRange r) {
    std::vector<uint64_t> keys;
    for (size_t p = r.begin; p < r.end; ++p) {
      KeyHashes(paths[p], &keys);
      whole[p] = WholeHash(keys);
    }
  });
  const cPathsByHash by_hash(whole);
  std::vector<std::atomic<bool>> dropped(paths.size());
  ParallelForRanges(paths.size(), kMinPiecePaths, [&](cRange r) {
    std::vector<uint64_t> keys;
    for (size_t b = r.begin; b < r.end; ++b) {
      KeyHashes(paths[b], &keys);
      const size_t n = keys.size();
      for (bool backward : {false, true}) {
        uint64_t hash = 0;
        for (size_t j = 1; j < n; ++j) {
          hash = Extend(hash, keys[backward ? n - j : j - 1]);
          by_hash.ForEach(hash, [&](uint32_t a) {
            if (paths[a].size() != j || dropped[a].load(std::memory_order_relaxed)) return;
            if (StartsWith(paths[b], paths[a], backward)) dropped[a] = true;
          });
        }
      }
    }
  });
  // The empty sequence starts every longer one.
  const bool any_unit =
      std::any_of(paths.begin(), paths.end(), [](const cUnitList& p) { return !p.empty(); });
  std::vector<char> marks(paths.size());
  for (size_t p = 0; p < paths.size(); ++p) marks[p] = dropped[p] || (any_unit && paths[p].empty());
  return marks;
}

bool TurnsBack(const cUnitList& path) {
  for (size_t i = 0; i + 2 < path.size(); ++i) {
    if (path[i]->GetData(kw::TYPE) == kw::Ref && path[i + 1]->GetData(kw::TYPE) == kw::Pin &&
        path[i + 2]->GetData(kw::TYPE) == kw::Ref &&
        path[i]->GetData(kw::KEY) == path[i + 2]->GetData(kw::KEY)) {
      return true;
    }
  }
  return false;
}

// Marks every path that the turn-back filter drops.
std::vector<char> TurningBackPaths(const std::vector<cUnitList>& paths) {
  std::vector<char> marks(paths.size());
  ParallelForRanges(paths.size(), kMinPiecePaths, [&](cRange r) {
    for (size_t p = r.begin; p < r.end; ++p) marks[p] = TurnsBack(paths[p]);
  });
  return marks;
}

}  // namespace

cULList cULList::Unmarked(const std::vector<char>& dropped) const {
  cULList result;
  result.lists_.reserve(static_cast<size_t>(std::count(dropped.begin(), dropped.end(), 0)));
  for (size_t p = 0; p < lists_.size(); ++p) {
    if (!dropped[p]) result.Add(lists_[p]);
  }
  return result;
}

// Both filters look at each path alone and at the whole input list, so the
// paths that survive them one after the other are those that neither drops.
cULList cULList::SimplifyPaths() const {
  std::vector<char> dropped = IncludedPaths(lists_);
  const std::vector<char> turning = TurningBackPaths(lists_);
  for (size_t p = 0; p < dropped.size(); ++p) dropped[p] = dropped[p] || turning[p];
  return Unmarked(dropped);
}

cULList cULList::DelIncludedPath() const { return Unmarked(IncludedPaths(lists_)); }

cULList cULList::DelTurnBackPath() const { return Unmarked(TurningBackPaths(lists_)); }
