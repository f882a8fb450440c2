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

// Non-"Ref" units by their "DEVKEY" text, each group in unit-list order.
std::unordered_map<std::string, std::vector<cUnit*>> UnitsByDevKey(const cUnitList& units) {
  std::unordered_map<std::string, std::vector<cUnit*>> by_devkey;
  for (cUnit* v : units) {
    if (v->GetData(kw::TYPE) != kw::Ref) by_devkey[v->GetData(kw::DEVKEY)].push_back(v);
  }
  return by_devkey;
}

// For every unit, the other ends of the connections that hold it, in
// connection-list order. A connection whose A is the unit counts through A
// only, as the per-net scan tests A before B.
std::unordered_map<const cUnit*, std::vector<cUnit*>> NeighboursByUnit(const cConList& cons) {
  std::unordered_map<const cUnit*, std::vector<cUnit*>> neighbours;
  for (const cCon& c : cons) {
    neighbours[c.A].push_back(c.B);
    if (c.B != c.A) neighbours[c.B].push_back(c.A);
  }
  return neighbours;
}

cObject MakeObject(cUnit* u, const std::string& type) {
  cObject o;
  o.data = u;
  o.SetObjectType(type);
  return o;
}

void AddMember(cObject& o, cUnit* member) {
  o.units.Add(member);
  o.pins.Add(member);
}

}  // namespace

cObjectList cPrjCtrl::Make_ObjectList(const cUnitList& units, const cConList& cons) {
  const auto by_devkey = UnitsByDevKey(units);
  const auto neighbours = NeighboursByUnit(cons);
  cObjectList result;
  for (cUnit* u : units) {
    const std::string& type = u->GetData(kw::TYPE);
    if (type == kw::Ref) {
      cObject o = MakeObject(u, kw::Part);
      auto members = by_devkey.find(u->GetData(kw::KEY));
      if (members != by_devkey.end()) {
        for (cUnit* v : members->second) AddMember(o, v);
      }
      result.Add(std::move(o));
    } else if (type == kw::Net) {
      cObject o = MakeObject(u, kw::ObjNet);
      o.units.Add(u);
      auto others = neighbours.find(u);
      if (others != neighbours.end()) {
        for (cUnit* v : others->second) AddMember(o, v);
      }
      result.Add(std::move(o));
    }
  }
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

void AttachToObject(cObject& o, const cULList& paths, const cPathEnds& ends) {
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

}  // namespace

void cPL2OL::_link(cObjectList& objects, const cULList& paths) {
  if (paths.empty()) return;
  const cPathEnds ends(paths);
  for (cObject& o : objects) AttachToObject(o, paths, ends);
}
