#include "analysis/path_search.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "analysis/analysis_obsys.h"
#include "analysis/con_saiki.h"
#include "analysis/path_info.h"
#include "analysis/search_modes.h"
#include "common/keywords.h"
#include "common/out_of_memory.h"
#include "common/unit.h"

namespace {

using cStartFunction = cULList (*)(cObject&, cSearchRun&);

// The start functions by mode name, in the order the names are tested.
struct cModeEntry {
  std::string_view name;
  cStartFunction start;
};
constexpr cModeEntry kStartFunctions[] = {
    {"GND", cPrjCtrl::_PathSearch_Object_GND},     {"Pow", cPrjCtrl::_PathSearch_Object_Pow},
    {"In", cPrjCtrl::_PathSearch_Object_In},       {"Out", cPrjCtrl::_PathSearch_Object_Out},
    {"InOut", cPrjCtrl::_PathSearch_Object_InOut}, {"NotHit", cPrjCtrl::_PathSearch_Object_NotHit},
    {"All", cPrjCtrl::_PathSearch_Object_All},
};

cStartFunction StartFunctionOf(std::string_view mode) {
  for (const cModeEntry& entry : kStartFunctions) {
    if (entry.name == mode) return entry.start;
  }
  return nullptr;
}

cULList SearchStartPins(cObject& o, cSearchRun& run, const cSearchMode& mode) {
  cULList result;
  cConSAIKI walker;
  walker.run = &run;
  mode.FillCondition(walker.cond);
  walker.prefix = o.data;
  if (!mode.searches(*o.data)) return result;
  for (cUnit* u : o.units) {
    if (!mode.starts_from(*u) || u->GetData(kw::SearchStatus) == kw::End) continue;
    run.InitPassed();
    run.SetPassed(o.data, run.index().SlotOf(o.data));
    walker.PathSearch(u);
    if (mode.spreads) cPrjCtrl::_Assign_PathInfo2Object(walker.paths);
    result.AddRange(std::move(walker.paths));
    u->SetData(kw::SearchStatus, kw::End);
  }
  return result;
}

// Notes "after finding N paths" on `e`, built on the stack: no memory may be
// left to build it in.
void NotePathsFound(cOutOfMemory& e, size_t n) {
  char text[64];
  constexpr std::string_view kHead = "after finding ";
  const std::string_view tail = n == 1 ? " path" : " paths";
  char* at = std::copy(kHead.begin(), kHead.end(), text);
  at = std::to_chars(at, text + sizeof text, n).ptr;
  at = std::copy(tail.begin(), tail.end(), at);
  e.SetProgress(std::string_view(text, static_cast<size_t>(at - text)));
}

}  // namespace

void cPrjCtrl::SearchPaths(cProject& prj, std::string_view mode, std::ostream& err) {
  cSearchRun run(prj.cons, err);
  try {
    prj.paths.AddRange(_PathSearch_ObjectList(prj.objects, run, mode));
  } catch (cOutOfMemory& e) {
    NotePathsFound(e, run.paths_recorded());
    throw;
  }
  run.Finish();
}

cULList cPrjCtrl::_PathSearch_ObjectList(cObjectList& objects, cSearchRun& run,
                                         std::string_view mode) {
  // Each object once, in list order. Rating an object again after its
  // passes, to walk the objects again from the first on a change, would
  // never fire: _PathSearch_Object returns only once the rating reports no
  // change, and rating the same units again writes the same values and
  // reports none.
  cULList result;
  for (cObject& o : objects) result.AddRange(_PathSearch_Object(o, run, mode));
  return result;
}

cULList cPrjCtrl::_PathSearch_Object(cObject& o, cSearchRun& run, std::string_view mode) {
  cULList result;
  if (o.GetObjectType() != kw::Part) return result;
  const cStartFunction start = StartFunctionOf(mode);
  do {
    if (start) result.AddRange(start(o, run));
  } while (cAnalysisObSys::_Analisys_ObSys(o));
  return result;
}

cULList cPrjCtrl::_PathSearch_Object_GND(cObject& o, cSearchRun& run) {
  return SearchStartPins(o, run, kModeGND);
}
cULList cPrjCtrl::_PathSearch_Object_Pow(cObject& o, cSearchRun& run) {
  return SearchStartPins(o, run, kModePow);
}
cULList cPrjCtrl::_PathSearch_Object_All(cObject& o, cSearchRun& run) {
  return SearchStartPins(o, run, kModeAll);
}
cULList cPrjCtrl::_PathSearch_Object_In(cObject& o, cSearchRun& run) {
  return SearchStartPins(o, run, kModeIn);
}
cULList cPrjCtrl::_PathSearch_Object_Out(cObject& o, cSearchRun& run) {
  return SearchStartPins(o, run, kModeOut);
}
cULList cPrjCtrl::_PathSearch_Object_InOut(cObject& o, cSearchRun& run) {
  return SearchStartPins(o, run, kModeInOut);
}
cULList cPrjCtrl::_PathSearch_Object_NotHit(cObject& o, cSearchRun& run) {
  return SearchStartPins(o, run, kModeNotHit);
}
