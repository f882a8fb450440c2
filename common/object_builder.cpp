// Building the object list and attaching paths. The straightforward reading
// scans the whole unit list per part, the whole connection list per net and
// the whole path list per pin; here each of those scans is replaced by an
// index built once, keeping the order the scans would give, so the whole
// build is linear in the size of the project.

#include "common/object_builder.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/keywords.h"
#include "common/unit.h"

namespace {

void AddMember(cObject& o, cUnit* member) {
  o.units.Add(member);
  o.pins.Add(member);
}

// The objects of the units that hold `key`-like texts or pointers, for the
// member passes below. Usually one object each; more when units repeat.
template <typename Key>
using ObjectsBy = std::unordered_map<Key, std::vector<size_t>>;

// Part members: every non-"Ref" unit whose "DEVKEY" is a part's "KEY", in
// unit-list order, which one pass over the units gives.
void AddPartMembers(const cUnitList& units, const ObjectsBy<std::string>& parts_by_key,
                    cObjectList& objects) {
  for (cUnit* v : units) {
    if (v->GetData(kw::TYPE) == kw::Ref) continue;
    auto parts = parts_by_key.find(v->GetData(kw::DEVKEY));
    if (parts == parts_by_key.end()) continue;
    for (size_t i : parts->second) AddMember(objects[i], v);
  }
}

// Net members: the other end of every connection at the net, in connection
// order. A connection whose A is the net counts through A only, as the
// per-net test looks at A before B.
void AddNetMembers(const cConList& cons, const ObjectsBy<const cUnit*>& nets_by_unit,
                   cObjectList& objects) {
  auto add = [&](const cUnit* net, cUnit* other) {
    auto found = nets_by_unit.find(net);
    if (found == nets_by_unit.end()) return;
    for (size_t i : found->second) AddMember(objects[i], other);
  };
  for (const cCon& c : cons) {
    add(c.A, c.B);
    if (c.B != c.A) add(c.B, c.A);
  }
}

}  // namespace

cObjectList cPrjCtrl::Make_ObjectList(const cUnitList& units, const cConList& cons) {
  cObjectList result;
  ObjectsBy<std::string> parts_by_key;
  ObjectsBy<const cUnit*> nets_by_unit;
  for (cUnit* u : units) {
    const std::string& type = u->GetData(kw::TYPE);
    const bool part = type == kw::Ref;
    if (!part && type != kw::Net) continue;
    cObject o;
    o.data = u;
    o.SetObjectType(part ? kw::Part : kw::ObjNet);
    if (part) {
      parts_by_key[u->GetData(kw::KEY)].push_back(result.size());
    } else {
      o.units.Add(u);
      nets_by_unit[u].push_back(result.size());
    }
    result.Add(std::move(o));
  }
  AddPartMembers(units, parts_by_key, result);
  AddNetMembers(cons, nets_by_unit, result);
  return result;
}

namespace {

struct PairHash {
  template <typename A, typename B>
  size_t operator()(const std::pair<A, B>& p) const {
    const size_t a = std::hash<A>()(p.first);
    return a ^ (std::hash<B>()(p.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

// Where paths can leave: the objects by their own unit, and the first pin of
// every object for each member unit of "TYPE" "Pin" (a unit that is a member
// twice takes its paths on its first pin only). A first pin that already
// holds paths is passed over, so attaching again adds nothing.
struct cPathExits {
  std::unordered_map<const cUnit*, std::vector<cObject*>> objects_by_unit;
  std::unordered_map<std::pair<const cObject*, const cUnit*>, cPin*, PairHash> first_pin;

  explicit cPathExits(cObjectList& objects) {
    for (cObject& o : objects) {
      objects_by_unit[o.data].push_back(&o);
      for (cPin& pin : o.pins) {
        if (pin.unit->GetData(kw::TYPE) != kw::Pin) continue;
        first_pin.try_emplace({&o, pin.unit}, pin.paths.empty() ? &pin : nullptr);
      }
    }
  }

  // The pins through which a path that starts with `start`, `next` leaves.
  template <typename F>
  void ForEachPin(const cUnit* start, const cUnit* next, F&& f) const {
    auto objects = objects_by_unit.find(start);
    if (objects == objects_by_unit.end()) return;
    for (const cObject* o : objects->second) {
      auto pin = first_pin.find({o, next});
      if (pin != first_pin.end() && pin->second != nullptr) f(*pin->second);
    }
  }
};

}  // namespace

namespace cPathList2Object {

// Gives one path to the pins it leaves through: as it runs to the pin of its
// second unit in the object of its first, and reversed to the pin of its
// second-to-last unit in the object of its last.
void _Add_PathList2Object(const cUnitList& path, const cPathExits& exits) {
  if (path.size() < 2) return;
  const size_t n = path.size();
  exits.ForEachPin(path[0], path[1], [&](cPin& pin) { pin.paths.Add(path); });
  exits.ForEachPin(path[n - 1], path[n - 2],
                   [&](cPin& pin) { pin.paths.AddList(CopyUAOrderReplace(path)); });
}

}  // namespace cPathList2Object

// Attaching path by path gives every pin its paths in path-list order, a
// path that leaves through a pin both ways forward first, as attaching pin
// by pin over the whole path list would, without scanning the path list for
// each pin.
void cPL2OL::_link(cObjectList& objects, const cULList& paths) {
  if (paths.empty()) return;
  const cPathExits exits(objects);
  for (const cUnitList& path : paths) cPathList2Object::_Add_PathList2Object(path, exits);
}
