/*
 * Provides a recursive path search that the comparison test runs beside the real one. For each
 * part object, every pin the mode allows is walked through the connection list, and each
 * connection is taken at most once per search. Paths that the end rules mark for recording are
 * collected, and their values are spread along them when the mode spreads. The object-system step
 * can repeat the search of one object or restart the object loop, and the project's paths get all
 * found paths at the end.
 */
#include "tests/analysis/reference_search.h"

#include "analysis/analysis_obsys.h"
#include "analysis/end_rules.h"
#include "analysis/path_info.h"
#include "analysis/search_modes.h"
#include "common/keywords.h"

namespace {

// Holds the state of one search: the recorded paths, the condition filled from the mode, and the
// prefix (the part's data unit) placed before the start pin.
struct cWalker {
  cULList paths;
  cConList* cons = nullptr;
  cUnit cond;
  cUnit* prefix = nullptr;
  std::ostream* err = nullptr;

  void PathSearch(cUnit* u) {
    paths = cULList();
    cons->ClearAgain();
    cUnitList path;
    if (prefix) path.Add(prefix);
    path.Add(u);
    Check(path);
  }

  void Check(cUnitList& path) {
    // A one-unit path never stops here, so the start pin always gets to branch even when the end
    // rules would end it.
    if (TermCheck(path) && path.size() > 1) return;
    for (size_t i = 0; i < cons->size(); ++i) {
      cCon& c = (*cons)[i];
      cUnit* t = path.back();
      cUnit* next = nullptr;
      if (c.A == t) {
        next = c.B;
      } else if (c.B == t) {
        next = c.A;
      } else {
        continue;
      }
      // `again` marks a connection already used in this search. It is set before recursing so that
      // a loop back cannot take the same connection twice, and it is cleared only by the next
      // PathSearch.
      if (c.again) continue;
      c.again = true;
      t->SetData(kw::Passed, kw::PassedTrue);
      path.Add(next);
      Check(path);
      path.RemoveLast();
    }
  }

  bool TermCheck(const cUnitList& path) {
    const cPathEnd end = ApplyEndRules(path, cond, *err);
    if (end.record) paths.Add(path);
    return end.ends;
  }
};

cULList StartPins(cObject& o, cConList& cons, const cSearchMode& mode, std::ostream& err) {
  cULList result;
  cWalker walker;
  walker.cons = &cons;
  walker.err = &err;
  mode.FillCondition(walker.cond);
  walker.prefix = o.data;
  if (!mode.searches(*o.data)) return result;
  for (size_t i = 0; i < o.units.size(); ++i) {
    cUnit* u = o.units[i];
    // Pins marked End are skipped, so repeated passes over the same object do not walk them again.
    if (!mode.starts_from(*u) || u->GetData(kw::SearchStatus) == kw::End) continue;
    cons.InitAgain(kw::Passed, kw::PassedFalse);
    o.data->SetData(kw::Passed, kw::PassedTrue);
    walker.PathSearch(u);
    if (mode.spreads) cPrjCtrl::_Assign_PathInfo2Object(walker.paths);
    result.AddRange(walker.paths);
    u->SetData(kw::SearchStatus, kw::End);
  }
  return result;
}

const cSearchMode* ModeOf(std::string_view mode) {
  const std::pair<std::string_view, const cSearchMode*> modes[] = {
      {"GND", &kModeGND},     {"Pow", &kModePow},       {"In", &kModeIn},  {"Out", &kModeOut},
      {"InOut", &kModeInOut}, {"NotHit", &kModeNotHit}, {"All", &kModeAll}};
  for (const auto& [name, m] : modes) {
    if (name == mode) return m;
  }
  return nullptr;
}

cULList SearchObject(cObject& o, cConList& cons, std::string_view mode, std::ostream& err) {
  cULList result;
  if (o.GetObjectType() != kw::Part) return result;
  do {
    if (const cSearchMode* m = ModeOf(mode)) result.AddRange(StartPins(o, cons, *m, err));
  } while (cAnalysisObSys::_Analisys_ObSys(o));
  return result;
}

}  // namespace

void ReferenceSearchPaths(cProject& prj, std::string_view mode, std::ostream& err) {
  cULList result;
  for (size_t i = 0; i < prj.objects.size();) {
    result.AddRange(SearchObject(prj.objects[i], prj.cons, mode, err));
    // A change restarts the loop from the first object, so every object is searched again.
    i = cAnalysisObSys::_Analisys_ObSys(prj.objects[i]) ? 0 : i + 1;
  }
  prj.paths.AddRange(result);
}
