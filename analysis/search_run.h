#pragma once
// cSearchRun is what the path searches of one program run share: the
// project's connection list with its index of units to their connections,
// the marks the searches leave on the list and its units, the traits of the
// units the walks reach, the stream for error reports and the count of the
// paths recorded.
//
// The marks are the connections' visited flags ("again") and the units'
// "Passed". Each search starts as if every flag were cleared and every unit
// on a connection read "Passed" "False", and sets marks as it walks. Here
// the marks are kept in arrays by connection and by unit slot, so that a
// reset costs only what the last search marked; the units and connections
// take the marks of the last search when the run ends (Finish). Until then
// only the walk reads them, through Crossed and Passed.
//
// The first reset of the run is cConList::InitAgain itself, so "Passed"
// entries are appended in its order, after whatever was appended before;
// a unit on no connection takes its "Passed" when it is set.

#include <cstdint>
#include <ostream>
#include <vector>

#include "analysis/unit_traits.h"
#include "common/connection.h"
#include "common/connection_index.h"

class cUnit;

class cSearchRun {
 public:
  // `cons` must be linked, and must outlive the run unchanged in length.
  cSearchRun(cConList& cons, std::ostream& err);
  cSearchRun(const cSearchRun&) = delete;
  cSearchRun& operator=(const cSearchRun&) = delete;

  const cConIndex& index() const { return index_; }
  std::ostream& err() { return err_; }

  // The traits of the unit in `slot`, read when first asked for in the run.
  const cUnitTraits& Traits(uint32_t slot);
  // The traits of `u`, whose slot is `slot` (cConIndex::kNoSlot: read now).
  cUnitTraits TraitsOf(uint32_t slot, const cUnit& u);

  // Before each start pin: every unit on a connection reads "Passed"
  // "False", as after cConList::InitAgain with "Passed" and "False".
  void InitPassed();
  // Sets "Passed" to "True" on `u`, whose slot is `slot` (kNoSlot for a unit
  // on no connection).
  void SetPassed(cUnit* u, uint32_t slot);
  // Whether `u`, whose slot is `slot`, reads "Passed" "True".
  bool Passed(uint32_t slot, const cUnit& u) const;

  // Before each search: every connection unvisited, as after
  // cConList::ClearAgain.
  void ClearAgain();
  // Marks connection `k` of the list visited.
  void Cross(uint32_t k);
  bool Crossed(uint32_t k) const { return crossed_flag_[k]; }

  // Writes the marks of the last search onto the units and connections.
  void Finish();

  // Counts a path that a search recorded; how many the run recorded.
  void PathRecorded() { ++paths_recorded_; }
  size_t paths_recorded() const { return paths_recorded_; }

 private:
  cConList& cons_;
  const cConIndex index_;
  std::ostream& err_;
  std::vector<cUnitTraits> traits_;  // by slot
  std::vector<char> traits_read_;    // by slot
  bool passed_initialized_ = false;  // InitAgain done: "Passed" is kept in passed_set_
  bool again_cleared_ = false;       // ClearAgain done: "again" is kept in crossed_flag_
  std::vector<char> passed_set_;     // by slot: "Passed" "True" since the last InitPassed
  std::vector<uint32_t> passed_;     // those slots
  std::vector<char> crossed_flag_;   // by connection: visited since the last ClearAgain
  std::vector<uint32_t> crossed_;    // those connections
  size_t paths_recorded_ = 0;
};
