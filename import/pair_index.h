#pragma once
// cPairIndex files the pair lists of a merge by what their keys demand, so
// that the merge tests a unit only against pairs whose key may match it
// instead of against every pair. A key is filed under its first entry that
// only exact equality can satisfy (its category and value); keys without
// such an entry (no entries, or only wildcard and per-character entries)
// are candidates for every unit.
//
// cPairCandidates walks the candidates of one unit in pair order. After a
// pair has been applied it is told so, and adds the pairs filed under the
// values that pair just wrote: a pair may match because of what an earlier
// pair wrote. Every pair that can match is returned (some that cannot are
// too, and the caller tests each one).

#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/ul_list.h"
#include "common/unit.h"

class cPairIndex {
 public:
  // Pair lists with fewer than two units are left out: they never apply.
  // The key units must not change while the index is used.
  explicit cPairIndex(const cULList& pairs);

  // The numbers of the pairs filed under `cat` = `val`, ascending, or null.
  const std::vector<size_t>* Find(std::string_view cat, std::string_view val) const;
  // The numbers of the pairs that are candidates for every unit, ascending.
  const std::vector<size_t>& unanchored() const { return unanchored_; }
  // The categories that some key is filed under, in first-use order.
  const std::vector<std::string>& categories() const { return categories_; }
  bool IsFiledCategory(std::string_view cat) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using ValueMap = std::unordered_map<std::string, std::vector<size_t>, Hash, std::equal_to<>>;

  void File(const cUnit& key, size_t pair);

  std::vector<std::string> categories_;
  std::unordered_map<std::string, ValueMap, Hash, std::equal_to<>> by_category_;
  std::vector<size_t> unanchored_;
};

class cPairCandidates {
 public:
  // Seeds the walk with the pairs that `unit` may match as it stands.
  cPairCandidates(const cPairIndex& index, const cUnit& unit);

  // The next candidate after the one returned last, in pair order.
  std::optional<size_t> Next();
  // Pair `done` has just copied `data` onto `unit`.
  void Wrote(const cUnit& data, const cUnit& unit, size_t done);

 private:
  struct Cursor {
    const std::vector<size_t>* list;
    size_t pos;
    size_t head() const { return (*list)[pos]; }
  };
  struct Later {
    bool operator()(const Cursor& a, const Cursor& b) const { return a.head() > b.head(); }
  };

  void Open(const std::vector<size_t>* list, size_t from_pos);

  const cPairIndex& index_;
  std::priority_queue<Cursor, std::vector<Cursor>, Later> heads_;
  std::unordered_set<const std::vector<size_t>*> open_;  // lists with a cursor in heads_
  std::optional<size_t> last_;
};
