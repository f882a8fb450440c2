// The path-list filters of cULList.
//
// The inclusion filter asks, for every path A, whether some longer path B
// starts with A's "KEY" sequence, read from B's start or from B's end.
// Comparing every pair costs O(paths^2 * length); instead every path is
// inserted into a trie of key sequences twice, forward and reversed. A path
// is then included in a longer one exactly when the trie node its own
// sequence ends at has a child: only a longer sequence can continue past it,
// and paths of equal length (even identical or mutually reversed ones) never
// drop each other. The cost is linear in the total length of the paths.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/keywords.h"
#include "common/ul_list.h"
#include "common/unit.h"

namespace {

// Numbers the distinct "KEY" texts, so that units with equal keys compare
// equal whatever unit holds them.
// Paths share their units, so each unit's number is looked up once.
class cKeyNumbers {
 public:
  uint32_t Of(const cUnit* u) {
    auto [known, added] = by_unit_.try_emplace(u, 0);
    if (added) {
      const std::string& key = u->GetData(kw::KEY);
      known->second = ids_.try_emplace(key, static_cast<uint32_t>(ids_.size())).first->second;
    }
    return known->second;
  }

 private:
  std::unordered_map<const cUnit*, uint32_t> by_unit_;
  std::unordered_map<std::string_view, uint32_t> ids_;
};

// The trie's edges, (node, key) -> child, in one open-addressing table: a
// node-based map would cost an allocation and a cache miss per edge, and a
// long path list has millions of edges.
class cEdgeTable {
 public:
  cEdgeTable() : slots_(kFirstSize, Slot{kEmpty, 0}) {}

  // The child at `edge`; when there is none yet it becomes `next`, and
  // `*added` is set.
  uint32_t FindOrAdd(uint64_t edge, uint32_t next, bool* added) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    Slot& slot = Find(edge);
    *added = slot.edge == kEmpty;
    if (*added) {
      slot = Slot{edge, next};
      ++used_;
    }
    return slot.child;
  }

 private:
  // No edge: node numbers stay far below 2^32 - 1.
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  static constexpr size_t kFirstSize = 1024;
  struct Slot {
    uint64_t edge;
    uint32_t child;
  };

  // The slot of `edge`, or the empty slot where it belongs.
  Slot& Find(uint64_t edge) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Mix(edge) & mask;; i = (i + 1) & mask) {
      if (slots_[i].edge == edge || slots_[i].edge == kEmpty) return slots_[i];
    }
  }

  void Grow() {
    std::vector<Slot> old(2 * slots_.size(), Slot{kEmpty, 0});
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.edge != kEmpty) Find(s.edge) = s;
    }
  }

  // Spreads the bits of an edge over the table (the final mix of MurmurHash3).
  static size_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<size_t>(x);
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  size_t used_ = 0;
};

class cKeyTrie {
 public:
  // `units` is the total length of the sequences to insert.
  explicit cKeyTrie(size_t units) : has_child_(1, false) { has_child_.reserve(2 * units + 1); }

  // Inserts `keys` read forward (or backward) and returns the final node.
  uint32_t Insert(const std::vector<uint32_t>& keys, bool backward) {
    uint32_t node = 0;
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
      node = Child(node, keys[backward ? n - 1 - i : i]);
    }
    return node;
  }

  bool HasChild(uint32_t node) const { return has_child_[node]; }

 private:
  uint32_t Child(uint32_t node, uint32_t key) {
    const uint64_t edge = (static_cast<uint64_t>(node) << 32) | key;
    bool added = false;
    const uint32_t child =
        edges_.FindOrAdd(edge, static_cast<uint32_t>(has_child_.size()), &added);
    if (added) {
      has_child_[node] = true;
      has_child_.push_back(false);
    }
    return child;
  }

  cEdgeTable edges_;
  std::vector<bool> has_child_;
};

bool TurnsBack(const cUnitList& path) {
  for (size_t i = 0; i + 2 < path.size(); ++i) {
    if (path[i]->GetData(kw::TYPE) == kw::Ref &&
        path[i + 1]->GetData(kw::TYPE) == kw::Pin &&
        path[i + 2]->GetData(kw::TYPE) == kw::Ref &&
        path[i]->GetData(kw::KEY) == path[i + 2]->GetData(kw::KEY)) {
      return true;
    }
  }
  return false;
}

}  // namespace

cULList cULList::SimplifyPaths() const {
  return DelIncludedPath().DelTurnBackPath();
}

cULList cULList::DelIncludedPath() const {
  size_t total_units = 0;
  for (const cUnitList& path : lists_) total_units += path.size();
  cKeyNumbers numbers;
  cKeyTrie trie(total_units);
  std::vector<uint32_t> end_node(lists_.size());
  std::vector<uint32_t> keys;
  for (size_t p = 0; p < lists_.size(); ++p) {
    keys.clear();
    for (const cUnit* u : lists_[p]) keys.push_back(numbers.Of(u));
    end_node[p] = trie.Insert(keys, false);
    trie.Insert(keys, true);
  }
  cULList result;
  for (size_t p = 0; p < lists_.size(); ++p) {
    if (!trie.HasChild(end_node[p])) result.Add(lists_[p]);
  }
  return result;
}

cULList cULList::DelTurnBackPath() const {
  cULList result;
  for (const cUnitList& path : lists_) {
    if (!TurnsBack(path)) result.Add(path);
  }
  return result;
}
