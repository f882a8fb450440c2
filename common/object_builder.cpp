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
  size_t operator()(const std::pair<const cUnit*, const cUnit*>& p) const {
    const size_t a = std::hash<const cUnit*>()(p.first);
    return a ^ (std::hash<const cUnit*>()(p.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

using PathsByEnds =
    std::unordered_map<std::pair<const cUnit*, const cUnit*>, std::vector<size_t>, PairHash>;

// Paths by their first and second unit, and by their last and second-to-last
// unit, each group in path-list order.
struct cPathEnds {
  PathsByEnds forward;
  PathsByEnds backward;

  explicit cPathEnds(const cULList& paths) {
    for (size_t i = 0; i < paths.size(); ++i) {
      const cUnitList& p = paths[i];
      if (p.size() < 2) continue;
      forward[{p[0], p[1]}].push_back(i);
      backward[{p[p.size() - 1], p[p.size() - 2]}].push_back(i);
    }
  }

  static const std::vector<size_t>& Of(const PathsByEnds& map, const cUnit* o, const cUnit* m) {
    static const std::vector<size_t> kNone;
    auto it = map.find({o, m});
    return it == map.end() ? kNone : it->second;
  }
};

// Gives `pin` the paths of both groups in path-list order; a path in both
// is added forward first, then reversed.
void Attach(cPin& pin, const cULList& paths, const std::vector<size_t>& fwd,
            const std::vector<size_t>& bwd) {
  size_t f = 0, b = 0;
  while (f < fwd.size() || b < bwd.size()) {
    if (b == bwd.size() || (f < fwd.size() && fwd[f] <= bwd[b])) {
      pin.paths.Add(paths[fwd[f++]]);
    } else {
      pin.paths.AddList(CopyUAOrderReplace(paths[bwd[b++]]));
    }
  }
}

}  // namespace

namespace cPathList2Object {

// Gives the pins of one object their paths.
void _Add_PathList2Object(cObject& o, const cULList& paths, const cPathEnds& ends) {
  std::unordered_map<const cUnit*, cPin*> first_pin;
  for (cPin& pin : o.pins) first_pin.try_emplace(pin.unit, &pin);
  for (const cUnit* m : o.units) {
    if (m->GetData(kw::TYPE) != kw::Pin) continue;
    auto it = first_pin.find(m);
    if (it == first_pin.end() || !it->second->paths.empty()) continue;
    Attach(*it->second, paths, cPathEnds::Of(ends.forward, o.data, m),
           cPathEnds::Of(ends.backward, o.data, m));
  }
}

}  // namespace cPathList2Object

void cPL2OL::_link(cObjectList& objects, const cULList& paths) {
  if (paths.empty()) return;
  const cPathEnds ends(paths);
  for (cObject& o : objects) cPathList2Object::_Add_PathList2Object(o, paths, ends);
}
