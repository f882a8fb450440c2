#pragma once
// cConIndex lists, for every unit that stands on a connection, the
// connections it stands on, in connection-list order: what a scan of the
// whole list for the connections whose A or B is the unit finds, in the
// same order. A connection whose two ends are the same unit is listed once
// for it; a connection with an end not yet linked is passed over.
//
// Each unit on a connection has a slot, a small number given in the order of
// the units' first connections, so that walks can keep per-unit data in
// arrays. Built once from a linked list; it does not follow later changes to
// the list, and it holds positions in the list, so the list must outlive it
// unchanged in length.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/connection.h"

class cUnit;

class cConIndex {
 public:
  static constexpr uint32_t kNoSlot = std::numeric_limits<uint32_t>::max();

  explicit cConIndex(const cConList& cons);
  cConIndex(const cConIndex&) = delete;
  cConIndex& operator=(const cConIndex&) = delete;

  size_t slots() const { return units_.size(); }
  // The slot of `u`, or kNoSlot when it stands on no connection.
  uint32_t SlotOf(const cUnit* u) const;
  cUnit* UnitOf(uint32_t slot) const { return units_[slot]; }
  // The positions of the connections of the unit in `slot`, in list order.
  std::span<const uint32_t> ConsOf(uint32_t slot) const {
    return std::span<const uint32_t>(cons_).subspan(first_[slot], first_[slot + 1] - first_[slot]);
  }
  // The slot at the other end of connection `k` from the unit in `slot` (the
  // same slot for a connection of a unit to itself).
  uint32_t Across(uint32_t k, uint32_t slot) const {
    return ends_[k][0] == slot ? ends_[k][1] : ends_[k][0];
  }
  // The connections of `u`, in list order; empty when it stands on none.
  std::span<const uint32_t> Of(const cUnit* u) const;
  bool Has(const cUnit* u) const { return SlotOf(u) != kNoSlot; }

 private:
  std::unordered_map<const cUnit*, uint32_t> slot_;
  std::vector<cUnit*> units_;                  // by slot
  std::vector<std::array<uint32_t, 2>> ends_;  // the slots of A and B, by connection
  std::vector<uint32_t> first_;                // slot s lists cons_[first_[s]..first_[s + 1])
  std::vector<uint32_t> cons_;
};
