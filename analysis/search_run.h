#pragma once
// cSearchRun is what the path searches of one program run share: the
// project's connection list with its index of units to their connections,
// the marks the searches leave on the list and its units, the traits of the
// units the walks reach, and the stream for error reports.
//
// The marks are the connections' visited flags ("again") and the units'
// "Passed". Each search starts as if every flag were cleared and every unit
// on a connection read "Passed" "False"; here a reset costs only what the
// searches marked since the last one. The marks of the last search stay, and
// are saved with the project.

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

  cConList& cons() { return cons_; }
  const cConIndex& index() const { return index_; }
  std::ostream& err() { return err_; }

  // The traits of the unit in `slot`, read when first asked for in the run.
  const cUnitTraits& Traits(uint32_t slot);

  // Leaves what cConList::InitAgain with "Passed" and "False" leaves. The
  // first call of the run is that call itself, so the entries it appends
  // come in its order; after it every unit on a connection holds "Passed",
  // and only the units set "True" since need setting back.
  void InitPassed();
  // Sets "Passed" to "True" on `u`, whose slot is `slot` (cConIndex::kNoSlot
  // for a unit on no connection, which no reset touches).
  void SetPassed(cUnit* u, uint32_t slot);
  // Leaves what cConList::ClearAgain leaves: every connection unvisited.
  void ClearAgain();
  // Marks connection `k` of the list visited.
  void Cross(uint32_t k);

 private:
  cConList& cons_;
  const cConIndex index_;
  std::ostream& err_;
  std::vector<cUnitTraits> traits_;  // by slot
  std::vector<char> traits_read_;    // by slot
  bool passed_initialized_ = false;
  bool again_cleared_ = false;
  std::vector<char> passed_set_;   // by slot: set "True" since the last InitPassed
  std::vector<uint32_t> passed_;   // those slots
  std::vector<uint32_t> crossed_;  // connections visited since the last ClearAgain
};
