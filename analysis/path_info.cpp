/*
 * Copies a start output's found signal, level and voltage along each recorded path onto the pins
 * and nets that have not been reached yet. On each path it stops after the pin three or four
 * places before an end net.
 */
#include "analysis/path_info.h"

#include <string>

#include "common/keywords.h"
#include "common/unit.h"

namespace {

struct cFound {
  std::string sig, logic, volt;
};

void Write(cUnit* u, const cFound& found) {
  u->SetData(kw::jSIG, found.sig);
  u->SetData(kw::jLOGIC, found.logic);
  u->SetData(kw::jVOLT, found.volt);
}

// Whether position `i` is the path's last and holds a net.
bool IsEndNet(const cUnitList& path, size_t i) {
  return i == path.size() - 1 && path[i]->GetData(kw::TYPE) == kw::Net;
}

}  // namespace

void cPrjCtrl::_Assign_PathInfo2Object(const cULList& paths) {
  for (const cUnitList& path : paths) _Assign_PathInfo2Path(path);
}

void cPrjCtrl::_Assign_PathInfo2Path(const cUnitList& path) {
  if (path.size() < 2) return;
  // path[0] is the part prefix, so the start pin is the second unit.
  const cUnit* start = path[1];
  if (start->GetData(kw::IOTYPE) != kw::Out) return;
  const cFound found{start->GetData(kw::jSIG), start->GetData(kw::jLOGIC),
                     start->GetData(kw::jVOLT)};
  for (size_t n = 1; n < path.size(); ++n) {
    cUnit* u = path[n];
    const bool pin = u->GetData(kw::TYPE) == kw::Pin;
    if (!pin && u->GetData(kw::TYPE) != kw::Net) continue;
    // Units that are already reached keep the values from the first path that reached them.
    if (u->GetData(kw::jSIG) != kw::NotHit) continue;
    Write(u, found);
    // In a seven-unit path ending in a net at index 6, the pin at index 3 (3+3) stops the spread.
    // The "&&" in IsEndNet reads path[i] only when i is the last index.
    if (pin && (IsEndNet(path, n + 3) || IsEndNet(path, n + 4))) return;
  }
}
