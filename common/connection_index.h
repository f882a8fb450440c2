#pragma once
// cConIndex lists, for every unit that stands on a connection, the
// connections it stands on, in connection-list order: what a scan of the
// whole list for the connections whose A or B is the unit finds, in the
// same order. A connection whose two ends are the same unit is listed once
// for it; ends not yet linked are passed over. Built once from a linked
// list; it does not follow later changes to the list, and it holds
// positions in the list, not pointers, so the list must outlive it unchanged
// in length.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/connection.h"

class cUnit;

class cConIndex {
 public:
  explicit cConIndex(const cConList& cons);
  cConIndex(const cConIndex&) = delete;
  cConIndex& operator=(const cConIndex&) = delete;

  // The positions of the connections of `u` in the list, in list order;
  // empty when `u` stands on none.
  std::span<const uint32_t> Of(const cUnit* u) const;
  // Whether `u` stands on a connection.
  bool Has(const cUnit* u) const { return slot_.contains(u); }

 private:
  // Each unit's slot, in the order of their first connection.
  std::unordered_map<const cUnit*, uint32_t> slot_;
  // The connections of slot s are cons_[first_[s]] to cons_[first_[s + 1]].
  std::vector<uint32_t> first_;
  std::vector<uint32_t> cons_;
};
