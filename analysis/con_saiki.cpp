// The walk is the depth-first recursion "test the path; for every
// connection of its last unit not yet crossed: cross it, extend the path,
// recurse, shorten the path" run on an explicit stack. A frame is the unit
// being left and the position reached in its connections (from the index,
// in list order). The visited marks are shared by the whole search, so a
// frame that resumes tests them again, as the loop of the recursion does
// when it comes back to its next connection. Each step costs the
// connections of one unit, not a scan of the list.

#include "analysis/con_saiki.h"

#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/end_rules.h"

namespace {

struct cFrame {
  cUnit* unit;                     // the unit the walk goes on from
  std::span<const uint32_t> cons;  // its connections, in list order
  size_t next;                     // the first not yet tried
};

}  // namespace

void cConSAIKI::PathSearch(cUnit* u) {
  paths = cULList();
  run->ClearAgain();
  cUnitList path;
  if (prefix) path.Add(prefix);
  path.Add(u);
  ConSAIKICheck(path);
}

void cConSAIKI::ConSAIKICheck(cUnitList& path) {
  if (TermCheck(path) && path.size() > 1) return;
  cConList& cons = run->cons();
  std::vector<cFrame> frames{{path.back(), run->index().Of(path.back()), 0}};
  while (!frames.empty()) {
    cFrame& f = frames.back();
    while (f.next < f.cons.size() && cons[f.cons[f.next]].again) ++f.next;
    if (f.next == f.cons.size()) {
      frames.pop_back();
      if (!frames.empty()) path.RemoveLast();
      continue;
    }
    const uint32_t k = f.cons[f.next++];
    cUnit* from = f.unit;
    cUnit* to = cons[k].A == from ? cons[k].B : cons[k].A;
    assert(to != nullptr);
    run->Cross(k);
    run->SetPassed(from);
    path.Add(to);
    if (TermCheck(path)) {
      path.RemoveLast();
    } else {
      frames.push_back({to, run->index().Of(to), 0});
    }
  }
}

bool cConSAIKI::TermCheck(const cUnitList& path) {
  const cPathEnd end = ApplyEndRules(path, cond, run->err());
  if (end.record) paths.Add(path);
  return end.ends;
}
