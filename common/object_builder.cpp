// Building the object list and attaching paths. The straightforward reading
// scans the whole unit list per part, the whole connection list per net and
// the whole path list per pin; here each of those scans is replaced by an
// index built once, keeping the order the scans would give, so the whole
// build is linear in the size of the project.

#include "common/object_builder.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/keywords.h"
#include "common/parallel.h"
#include "common/unit.h"

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

enum class cKind : unsigned char { kOther, kPart, kNet };

// What the build reads of a unit, read once: whether it is a part ("TYPE"
// "Ref"), a net or neither, and the text that ties it to parts: a part's own
// "KEY", any other unit's "DEVKEY". `key` points into the unit, so it holds
// only until an entry is added to the unit.
struct cUnitFacts {
  cKind kind = cKind::kOther;
  std::string_view key;
};

cUnitFacts ReadFacts(const cUnit& u) {
  const std::string& type = u.GetData(kw::TYPE);
  if (type == kw::Ref) return {cKind::kPart, u.GetData(kw::KEY)};
  return {type == kw::Net ? cKind::kNet : cKind::kOther, u.GetData(kw::DEVKEY)};
}

// The items [begin, end) of piece `p` when `n` items are cut into `pieces`.
struct cRange {
  size_t begin;
  size_t end;
};
cRange PieceRange(size_t n, size_t pieces, size_t p) {
  return {n * p / pieces, n * (p + 1) / pieces};
}

// The facts of every unit of the list, read in pieces on several threads.
std::vector<cUnitFacts> ReadAllFacts(const cUnitList& units, size_t min_per_piece) {
  std::vector<cUnitFacts> facts(units.size());
  const size_t pieces = PieceCount(units.size(), min_per_piece);
  ParallelFor(pieces, [&](size_t p) {
    const cRange r = PieceRange(units.size(), pieces, p);
    for (size_t i = r.begin; i < r.end; ++i) facts[i] = ReadFacts(*units[i]);
  });
  return facts;
}

// The objects that share a key (a text or a unit), each chain in object
// order: the head per key in a hash table, then the next object per object.
template <typename Key>
class cObjectChains {
 public:
  explicit cObjectChains(size_t objects) : next_(objects, kNone) {}

  // Puts object `i` at the front of `key`'s chain: adding objects from last
  // to first leaves every chain in object order.
  void PushFront(const Key& key, size_t i) {
    auto [head, added] = heads_.try_emplace(key, i);
    if (added) return;
    next_[i] = head->second;
    head->second = i;
  }
  template <typename F>
  void ForEach(const Key& key, F&& f) const {
    auto head = heads_.find(key);
    if (head == heads_.end()) return;
    for (size_t i = head->second; i != kNone; i = next_[i]) f(i);
  }

 private:
  std::unordered_map<Key, size_t> heads_;
  std::vector<size_t> next_;
};

// One member unit of one object, as the member passes find them.
struct cMembership {
  size_t object;
  cUnit* unit;
};
using cMemberships = std::vector<cMembership>;

// The objects in the making: their units, whether each is a net, and the
// chains by which the member passes find them.
struct cObjectPlan {
  std::vector<cUnit*> data;
  std::vector<bool> net;
  cObjectChains<std::string_view> parts_by_key;
  cObjectChains<const cUnit*> nets_by_unit;

  cObjectPlan(const cUnitList& units, const std::vector<cUnitFacts>& facts)
      : data(Objects(units, facts)), parts_by_key(data.size()), nets_by_unit(data.size()) {
    net.resize(data.size());
    size_t i = data.size();
    for (size_t u = units.size(); u-- > 0;) {
      if (facts[u].kind == cKind::kOther) continue;
      net[--i] = facts[u].kind == cKind::kNet;
      if (net[i]) {
        nets_by_unit.PushFront(units[u], i);
      } else {
        parts_by_key.PushFront(facts[u].key, i);
      }
    }
  }

  static std::vector<cUnit*> Objects(const cUnitList& units, const std::vector<cUnitFacts>& facts) {
    std::vector<cUnit*> out;
    for (size_t u = 0; u < units.size(); ++u) {
      if (facts[u].kind != cKind::kOther) out.push_back(units[u]);
    }
    return out;
  }
};

// Part members of units [r.begin, r.end): every non-"Ref" unit whose
// "DEVKEY" is a part's "KEY", in unit-list order.
void FindPartMembers(const cUnitList& units, const std::vector<cUnitFacts>& facts, cRange r,
                     const cObjectPlan& plan, cMemberships& out) {
  for (size_t u = r.begin; u < r.end; ++u) {
    if (facts[u].kind == cKind::kPart) continue;
    plan.parts_by_key.ForEach(facts[u].key, [&](size_t i) { out.push_back({i, units[u]}); });
  }
}

// Net members of connections [r.begin, r.end): the other end of every
// connection at the net, in connection order. A connection whose A is the
// net counts through A only, as the per-net test looks at A before B.
void FindNetMembers(const cConList& cons, cRange r, const cObjectPlan& plan, cMemberships& out) {
  for (size_t k = r.begin; k < r.end; ++k) {
    const cCon& c = cons[k];
    plan.nets_by_unit.ForEach(c.A, [&](size_t i) { out.push_back({i, c.B}); });
    if (c.B == c.A) continue;
    plan.nets_by_unit.ForEach(c.B, [&](size_t i) { out.push_back({i, c.A}); });
  }
}

// All memberships in the order the two passes give: units first, then
// connections, each cut into pieces that run on several threads and are
// kept in piece order.
std::vector<cMemberships> FindMembers(const cUnitList& units, const std::vector<cUnitFacts>& facts,
                                      const cConList& cons, const cObjectPlan& plan,
                                      size_t min_per_piece) {
  const size_t unit_pieces = PieceCount(units.size(), min_per_piece);
  const size_t con_pieces = PieceCount(cons.size(), min_per_piece);
  std::vector<cMemberships> pieces(unit_pieces + con_pieces);
  ParallelFor(pieces.size(), [&](size_t p) {
    if (p < unit_pieces) {
      FindPartMembers(units, facts, PieceRange(units.size(), unit_pieces, p), plan, pieces[p]);
    } else {
      const cRange r = PieceRange(cons.size(), con_pieces, p - unit_pieces);
      FindNetMembers(cons, r, plan, pieces[p]);
    }
  });
  return pieces;
}

// The members of every object side by side, object after object, each in
// the order found: a counting sort of the memberships by object.
struct cMembersByObject {
  std::vector<size_t> start;  // object i's members are units[start[i], start[i + 1])
  std::vector<cUnit*> units;

  cMembersByObject(size_t objects, const std::vector<cMemberships>& pieces) : start(objects + 1) {
    for (const cMemberships& piece : pieces) {
      for (const cMembership& m : piece) ++start[m.object + 1];
    }
    for (size_t i = 0; i < objects; ++i) start[i + 1] += start[i];
    units.resize(start.back());
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (const cMemberships& piece : pieces) {
      for (const cMembership& m : piece) units[next[m.object]++] = m.unit;
    }
  }
};

// Gives object `i` its members: a net's own unit first, then the members
// found, each vector sized once.
void AddMembers(cObject& o, bool net, const cMembersByObject& members, size_t i) {
  const auto first = members.units.begin() + static_cast<std::ptrdiff_t>(members.start[i]);
  const auto last = members.units.begin() + static_cast<std::ptrdiff_t>(members.start[i + 1]);
  o.units.Reserve(static_cast<size_t>(last - first) + (net ? 1 : 0));
  if (net) o.units.Add(o.data);
  o.pins.Reserve(static_cast<size_t>(last - first));
  for (auto u = first; u != last; ++u) {
    o.units.Add(*u);
    o.pins.Add(*u);
  }
}

// The objects with their members, filled in pieces on several threads.
cObjectList MakeObjects(const cObjectPlan& plan, const cMembersByObject& members,
                        size_t min_per_piece) {
  cObjectList result;
  for (cUnit* u : plan.data) result.Add(cObject{}).data = u;
  const size_t pieces = PieceCount(result.size(), min_per_piece);
  ParallelFor(pieces, [&](size_t p) {
    const cRange r = PieceRange(result.size(), pieces, p);
    for (size_t i = r.begin; i < r.end; ++i) AddMembers(result[i], plan.net[i], members, i);
  });
  return result;
}

}  // namespace

// Facts and memberships are read in pieces on several threads. The
// "ObjectType" entries are written last, on this thread: adding an entry may
// move texts of the unit that the facts and chains point into, and units
// take their entries from the run's arena, which threads may not share.
cObjectList cPrjCtrl::Make_ObjectList(const cUnitList& units, const cConList& cons,
                                      size_t min_per_piece) {
  const std::vector<cUnitFacts> facts = ReadAllFacts(units, min_per_piece);
  const cObjectPlan plan(units, facts);
  const cMembersByObject members(plan.data.size(),
                                 FindMembers(units, facts, cons, plan, min_per_piece));
  cObjectList result = MakeObjects(plan, members, min_per_piece);
  for (size_t i = 0; i < result.size(); ++i) {
    result[i].SetObjectType(plan.net[i] ? kw::ObjNet : kw::Part);
  }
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
