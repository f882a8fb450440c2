// The walk is the depth-first recursion "test the path; for every
// connection of its last unit not yet crossed: cross it, extend the path,
// recurse, shorten the path" run on an explicit stack. A frame is the unit
// being left and the position reached in its connections (from the index,
// in list order). The visited marks are shared by the whole search, so a
// frame that resumes tests them again, as the loop of the recursion does
// when it comes back to its next connection. Each step costs the
// connections of one unit, not a scan of the list, and the end rules read
// what no search changes from the run's traits.

#include "analysis/con_saiki.h"

#include "analysis/end_rules.h"

void cConSAIKI::PathSearch(cUnit* u) {
  paths = cULList();
  run->ClearAgain();
  cUnitList path;
  if (prefix) path.Add(prefix);
  path.Add(u);
  ConSAIKICheck(path);
}

void cConSAIKI::ConSAIKICheck(cUnitList& path) {
  const cConIndex& index = run->index();
  cUnit* t = path.back();
  const uint32_t slot = index.SlotOf(t);
  const cUnit* p = path.size() >= 2 ? path[path.size() - 2] : nullptr;
  const cUnitTraits before = p ? run->TraitsOf(index.SlotOf(p), *p) : cUnitTraits{};
  const bool ends = TermCheck(path, run->TraitsOf(slot, *t), run->Passed(slot, *t), before);
  if ((ends && path.size() > 1) || slot == cConIndex::kNoSlot) return;
  frames_.assign(1, cFrame{t, slot, index.LinksOf(slot), 0, false});
  while (!frames_.empty()) Step(path);
}

void cConSAIKI::Step(cUnitList& path) {
  const cConIndex& index = run->index();
  cFrame& f = frames_.back();
  while (f.next < f.links.size() && run->Crossed(f.links[f.next].con)) ++f.next;
  if (f.next == f.links.size()) {
    frames_.pop_back();
    if (!frames_.empty()) path.RemoveLast();
    return;
  }
  const cConIndex::cLink link = f.links[f.next++];
  const uint32_t from = f.slot;
  run->Cross(link.con);
  if (!f.passed) {
    run->SetPassed(f.unit, from);
    f.passed = true;
  }
  cUnit* unit = index.UnitOf(link.other);
  path.Add(unit);
  if (TermCheck(path, run->Traits(link.other), run->Passed(link.other, *unit), run->Traits(from))) {
    path.RemoveLast();
  } else {
    frames_.push_back({unit, link.other, index.LinksOf(link.other), 0, false});
  }
}

bool cConSAIKI::TermCheck(const cUnitList& path, const cUnitTraits& last, bool last_passed,
                          const cUnitTraits& before) {
  const cPathEnd end = ApplyEndRules(path, last, last_passed, before, cond, run->err());
  if (end.record) {
    paths.Add(path);
    run->PathRecorded();
  }
  return end.ends;
}
