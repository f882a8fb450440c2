/*
 * Checks that the project's connections, paths and objects point only at units of the unit list,
 * and reports the first inconsistency found as a message. CheckProject builds one map from each
 * unit to its position and hands it to each check in turn: connections, then top-level paths, then
 * objects with their pins' paths. The first failing check ends the run, so a project with several
 * faults reports only one.
 */
#include "common/project_check.h"

#include <unordered_map>

#include "common/keywords.h"
#include "common/unit.h"

namespace {

// The position of every unit in the unit list (its first, when it stands
// there more than once).
using cPositions = std::unordered_map<const cUnit*, size_t>;

cPositions PositionsOf(const cUnitList& units) {
  cPositions positions;
  positions.reserve(units.size());
  // try_emplace keeps the first position: a unit listed at 2 and again at 5 maps to 2.
  for (size_t i = 0; i < units.size(); ++i) positions.try_emplace(units[i], i);
  return positions;
}

bool IsNullUnit(const cUnit* u) { return u->GetData(kw::TYPE) == kw::TypeNull; }

// What is wrong with a connection end, or nothing.
std::optional<std::string> CheckEnd(const cPositions& units, const cUnit* end, size_t i,
                                    const char* which) {
  // A unit of the null type may end a connection without being in the unit list.
  if (units.count(end) != 0 || IsNullUnit(end)) return std::nullopt;
  return "end " + std::string(which) + " of connection " + std::to_string(i) +
         " is no unit of the unit list";
}

std::optional<std::string> CheckConnections(const cPositions& units, const cConList& cons) {
  for (size_t i = 0; i < cons.size(); ++i) {
    const cCon& c = cons[i];
    // A connection with neither end set is skipped, while one with a single end is an error.
    if (c.A == nullptr && c.B == nullptr) continue;
    if (c.A == nullptr || c.B == nullptr) {
      return "connection " + std::to_string(i) + " has one end only";
    }
    if (auto wrong = CheckEnd(units, c.A, i, "A")) return wrong;
    if (auto wrong = CheckEnd(units, c.B, i, "B")) return wrong;
  }
  return std::nullopt;
}

std::optional<std::string> CheckPaths(const cPositions& units, const cULList& paths,
                                      const std::string& where) {
  for (size_t p = 0; p < paths.size(); ++p) {
    for (const cUnit* u : paths[p]) {
      if (units.count(u) == 0) {
        return "a unit of path " + std::to_string(p) + where + " is no unit of the unit list";
      }
    }
  }
  return std::nullopt;
}

// One object: its pins against its members, and the paths of its pins.
std::optional<std::string> CheckObject(const cPositions& units, const cObject& o, size_t i) {
  const std::string name = "object " + std::to_string(i);
  // When the object's own unit heads its unit list, it takes no pin: 3 units led by o.data need 2
  // pins, and pin p is matched against unit p+1.
  const size_t own = !o.units.empty() && o.units[0] == o.data ? 1 : 0;
  if (o.pins.size() + own != o.units.size()) {
    return name + " has " + std::to_string(o.pins.size()) + " pins for " +
           std::to_string(o.units.size() - own) + " members";
  }
  for (size_t p = 0; p < o.pins.size(); ++p) {
    if (o.pins[p].unit != o.units[p + own]) {
      return "pin " + std::to_string(p) + " of " + name + " is not its member";
    }
    const std::string where = " of pin " + std::to_string(p) + " of " + name;
    if (auto wrong = CheckPaths(units, o.pins[p].paths, where)) return wrong;
  }
  return std::nullopt;
}

std::optional<std::string> CheckObjects(const cPositions& units, const cObjectList& objects) {
  size_t next = 0;  // the first unit-list position the next object may take
  for (size_t i = 0; i < objects.size(); ++i) {
    const auto at = units.find(objects[i].data);
    if (at == units.end())
      return "the unit of object " + std::to_string(i) + " is no unit of the unit list";
    // Each object's unit must stand after the previous one's: positions 4 then 2 fail here, and so
    // does the same position twice, since next is one past the last.
    if (at->second < next) return "object " + std::to_string(i) + " is out of unit-list order";
    next = at->second + 1;
    if (auto wrong = CheckObject(units, objects[i], i)) return wrong;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckProject(const cProject& prj) {
  const cPositions units = PositionsOf(prj.units);
  if (auto wrong = CheckConnections(units, prj.cons)) return wrong;
  if (auto wrong = CheckPaths(units, prj.paths, "")) return wrong;
  return CheckObjects(units, prj.objects);
}
