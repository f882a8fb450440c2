#pragma once
// cUnitList is an ordered list of units that it does not own: the project's
// unit, file and all-result lists, one path (its units in walking order), one
// rule, and the member lists of objects. The same unit may stand in many
// lists, and more than once in one list. Units are appended at the end and
// iterated in insertion order.

#include <string>
#include <string_view>
#include <vector>

class cUnit;

class cUnitList {
 public:
  using const_iterator = std::vector<cUnit*>::const_iterator;

  // The first unit in list order whose value of `cat` equals `val`, or null.
  // A unit that lacks `cat` reads "NotHit", so searching for "NotHit" finds
  // the first unit without the category. A linear walk: callers that search
  // a large list many times build an index (cKeyIndex) instead.
  cUnit* SearchUnit(std::string_view cat, std::string_view val) const;

  void Add(cUnit* u);  // `u` must not be null
  void AddRange(const cUnitList& p);
  void RemoveLast();
  void Clear() { units_.clear(); }
  void Reserve(size_t n) { units_.reserve(n); }

  int count() const { return static_cast<int>(units_.size()); }
  size_t size() const { return units_.size(); }
  bool empty() const { return units_.empty(); }
  cUnit* operator[](size_t i) const { return units_[i]; }
  cUnit* front() const { return units_.front(); }
  cUnit* back() const { return units_.back(); }
  const_iterator begin() const { return units_.begin(); }
  const_iterator end() const { return units_.end(); }

  // A free attribute text of the list; copied with it, never saved.
  std::string sysType;

 private:
  std::vector<cUnit*> units_;
};

// A new list holding the units of `ua` from last to first.
cUnitList CopyUAOrderReplace(const cUnitList& ua);
