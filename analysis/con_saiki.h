#pragma once
// cConSAIKI is the path walker of the path searches. From a start unit (a
// pin of a part) it walks the connections depth first, crossing every
// connection at most once per search, in the direction in which it first
// meets it, and tests every path it extends against the end rules
// (end_rules.h). Where a path ends the walker records a copy of it and the
// walk turns back. It marks every unit it goes on from "Passed" "True", so
// that a second arrival there ends the path.
//
// Branches are taken in connection-list order, so the list decides the
// order of the recorded paths. The walk keeps its own stack: its depth is
// bounded by the number of connections, not by the program's stack.

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/search_run.h"
#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_list.h"

class cConSAIKI {
 public:
  // Searches all paths from `u`: clears the visited marks, then walks from
  // the path `prefix`, `u` (just `u` when `prefix` is null). Afterwards
  // `paths` holds the paths recorded, in the order found; the marks are the
  // run's (cSearchRun) until it finishes.
  void PathSearch(cUnit* u);
  // Walks everything behind the last unit of `path`, unless the end rules
  // end the path there (a path of one unit is walked on even then). `path`
  // is back as it was when this returns.
  void ConSAIKICheck(cUnitList& path);
  cULList paths;              // the paths of the latest search
  cSearchRun* run = nullptr;  // the connections walked, with their marks; not owned
  cUnit cond;                 // the condition of the end rules
  cUnit* prefix = nullptr;    // put first on every path: the start pin's part; not owned

 private:
  // One step of the walk: the unit being left, its connections and the
  // first of them not yet tried.
  struct cFrame {
    cUnit* unit;
    uint32_t slot;
    std::span<const cConIndex::cLink> links;
    size_t next;
    bool passed;  // "Passed" set on the unit in this frame
  };

  // Applies the end rules to the last unit of `path` (of the traits and
  // "Passed" given; `before` the traits of the unit before it) and records
  // the path where it ends; true when it ends there.
  bool TermCheck(const cUnitList& path, const cUnitTraits& last, bool last_passed,
                 const cUnitTraits& before);
  // Takes the next connection of the top frame not yet crossed, or pops the
  // frame (and its unit from `path`) when there is none.
  void Step(cUnitList& path);

  std::vector<cFrame> frames_;  // kept between searches for its room
};
