#pragma once
// cULList is an ordered list of unit lists that owns its lists (not their
// units): the project's path list and rule list.

#include <vector>

#include "common/unit_list.h"

class cULList {
 public:
  using const_iterator = std::vector<cUnitList>::const_iterator;

  cULList() = default;
  cULList(const cULList&) = delete;
  cULList& operator=(const cULList&) = delete;
  cULList(cULList&&) = default;
  cULList& operator=(cULList&&) = default;

  // Appends a copy of `p`: the same units and `sysType`; later changes to
  // `p` itself do not reach the copy.
  void Add(const cUnitList& p) { lists_.push_back(p); }
  // Appends `p` itself, taking it over.
  void AddList(cUnitList&& p) { lists_.push_back(std::move(p)); }
  // Appends a copy of every list of `p`, in order.
  void AddRange(const cULList& p);
  // Appends every list of `p`, in order, taking them over; `p` is left
  // empty.
  void AddRange(cULList&& p);
  void RemoveLast();
  void Clear() { lists_.clear(); }

  int count() const { return static_cast<int>(lists_.size()); }
  size_t size() const { return lists_.size(); }
  bool empty() const { return lists_.empty(); }
  const cUnitList& operator[](size_t i) const { return lists_[i]; }
  cUnitList& operator[](size_t i) { return lists_[i]; }
  const_iterator begin() const { return lists_.begin(); }
  const_iterator end() const { return lists_.end(); }

  // The path-list filters. Each returns a new list of copies of the paths
  // that survive, in their input order, sharing their units.
  //
  // DelIncludedPath drops every path whose "KEY" sequence is the start of a
  // longer path's sequence, read forward or backward.
  // DelTurnBackPath drops every path holding three consecutive units of
  // "TYPE" "Ref", "Pin", "Ref" whose two parts have the same "KEY".
  // SimplifyPaths runs the first and then the second.
  cULList SimplifyPaths() const;
  cULList DelIncludedPath() const;
  cULList DelTurnBackPath() const;

 private:
  // Copies of the lists not marked in `dropped` (one mark per list).
  cULList Unmarked(const std::vector<char>& dropped) const;

  std::vector<cUnitList> lists_;
};
