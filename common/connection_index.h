#pragma once
// cConIndex lists, for every unit that stands on a connection, the
// connections it stands on, in connection-list order: what a scan of the
// whole list for the connections whose A or B is the unit finds, in the
// same order. A connection whose two ends are the same unit is listed once
// for it; a connection with an end not yet linked is passed over.
//
// Each unit on a connection has a slot, a small number given in the order of
// the units' first connections, so that walks can keep per-unit data in
// arrays; each listed connection names the slot at its other end. Built once
// from a linked list; it does not follow later changes to the list, and it
// holds positions in the list, so the list must outlive it unchanged in
// length.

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

  // One connection of a unit: its position in the list and the slot of the
  // unit at its other end (the unit's own slot for a connection to itself).
  struct cLink {
    uint32_t con;
    uint32_t other;
  };

  explicit cConIndex(const cConList& cons);
  cConIndex(const cConIndex&) = delete;
  cConIndex& operator=(const cConIndex&) = delete;

  size_t slots() const { return slots_.size() - 1; }
  // The slot of `u`, or kNoSlot when it stands on no connection.
  uint32_t SlotOf(const cUnit* u) const;
  cUnit* UnitOf(uint32_t slot) const { return slots_[slot].unit; }
  // The connections of the unit in `slot`, in list order.
  std::span<const cLink> LinksOf(uint32_t slot) const {
    return std::span<const cLink>(links_).subspan(slots_[slot].first,
                                                  slots_[slot + 1].first - slots_[slot].first);
  }
  bool Has(const cUnit* u) const { return SlotOf(u) != kNoSlot; }

 private:
  struct cSlot {
    cUnit* unit;
    uint32_t first;  // its links start at links_[first]; the next slot's first ends them
  };

  std::unordered_map<const cUnit*, uint32_t> slot_;
  std::vector<cSlot> slots_;  // one more than there are units, closing the last
  std::vector<cLink> links_;
};
