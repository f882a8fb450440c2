// Building the object list and attaching paths. The straightforward reading
// scans the whole unit list per part, the whole connection list per net and
// the whole path list per pin; here each of those scans is replaced by an
// index built once, keeping the order the scans would give, so the whole
// build is linear in the size of the project.

#include "common/object_builder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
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

// What a unit is to the build: a part ("TYPE" "Ref"), a net or neither.
enum class cKind : unsigned char { kOther, kPart, kNet };

cKind KindOf(const cUnit& u) {
  const std::string& type = u.GetData(kw::TYPE);
  if (type == kw::Ref) return cKind::kPart;
  return type == kw::Net ? cKind::kNet : cKind::kOther;
}

// The items [begin, end) of piece `p` when `n` items are cut into `pieces`.
struct cRange {
  size_t begin;
  size_t end;
};
cRange PieceRange(size_t n, size_t pieces, size_t p) {
  return {n * p / pieces, n * (p + 1) / pieces};
}

// Runs `alone` on one thread while task(0..n-1) run on the others.
void RunBeside(const std::function<void()>& alone, size_t n,
               const std::function<void(size_t)>& task) {
  ParallelFor(n + 1, [&](size_t i) { i == 0 ? alone() : task(i - 1); });
}

// The kind of every unit of the list, read in pieces on several threads.
std::vector<cKind> KindsOf(const cUnitList& units, size_t min_per_piece) {
  std::vector<cKind> kinds(units.size());
  const size_t pieces = PieceCount(units.size(), min_per_piece);
  ParallelFor(pieces, [&](size_t p) {
    const cRange r = PieceRange(units.size(), pieces, p);
    for (size_t i = r.begin; i < r.end; ++i) kinds[i] = KindOf(*units[i]);
  });
  return kinds;
}

// The first object of every key (a text or a unit): an open-addressing
// table with linear probing, sized once to stay at most half full.
template <typename Key>
class cFirstObjects {
 public:
  explicit cFirstObjects(size_t keys) : slots_(2 * keys + 1) {}

  // The first object of `key`, to read or set; kNone for a new key.
  size_t& operator[](const Key& key) {
    cSlot& slot = slots_[Probe(key)];
    slot.key = key;
    return slot.first;
  }
  size_t Find(const Key& key) const { return slots_[Probe(key)].first; }

 private:
  struct cSlot {
    Key key{};
    size_t first = kNone;
  };
  static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>()(key); }
  static uint64_t Hash(const cUnit* key) { return reinterpret_cast<std::uintptr_t>(key); }

  // The slot holding `key`, or the empty slot where it goes. The mixed
  // hash's high half, scaled to the table, picks the first slot to try.
  size_t Probe(const Key& key) const {
    const uint64_t mixed = Hash(key) * 0x9e3779b97f4a7c15ULL;
    size_t i = static_cast<size_t>(((mixed >> 32) * slots_.size()) >> 32);
    while (slots_[i].first != kNone && slots_[i].key != key) {
      if (++i == slots_.size()) i = 0;
    }
    return i;
  }

  std::vector<cSlot> slots_;
};

// The objects in the making, in unit-list order: their units, whether each
// is a net, and chains of the objects by part "KEY" and by net unit, each
// chain in object order. The part chains point into the units' texts.
class cObjectPlan {
 public:
  cObjectPlan(const cUnitList& units, const std::vector<cKind>& kinds)
      : parts_(Count(kinds, cKind::kPart)), nets_(Count(kinds, cKind::kNet)) {
    data_.reserve(units.size() - Count(kinds, cKind::kOther));
    for (size_t u = 0; u < units.size(); ++u) {
      if (kinds[u] == cKind::kOther) continue;
      data_.push_back(units[u]);
      net_.push_back(kinds[u] == cKind::kNet);
    }
    next_.resize(data_.size());
    for (size_t i = data_.size(); i-- > 0;) {
      size_t& first = net_[i] ? nets_[data_[i]] : parts_[data_[i]->GetData(kw::KEY)];
      next_[i] = first;
      first = i;
    }
  }

  size_t size() const { return data_.size(); }
  cUnit* data(size_t i) const { return data_[i]; }
  bool net(size_t i) const { return net_[i]; }

  // Calls f(i) for every part object i whose "KEY" is `key`, in order.
  template <typename F>
  void ForEachPart(std::string_view key, F&& f) const {
    for (size_t i = parts_.Find(key); i != kNone; i = next_[i]) f(i);
  }
  // Calls f(i) for every net object i of unit `u`, in order.
  template <typename F>
  void ForEachNet(const cUnit* u, F&& f) const {
    for (size_t i = nets_.Find(u); i != kNone; i = next_[i]) f(i);
  }

 private:
  static size_t Count(const std::vector<cKind>& kinds, cKind kind) {
    return static_cast<size_t>(std::count(kinds.begin(), kinds.end(), kind));
  }

  std::vector<cUnit*> data_;
  std::vector<bool> net_;
  cFirstObjects<std::string_view> parts_;
  cFirstObjects<const cUnit*> nets_;
  std::vector<size_t> next_;  // the next object of the same key or unit
};

// One member unit of one object, as the member passes find them.
struct cMembership {
  size_t object;
  cUnit* unit;
};

// The objects cut into ranges of `per` objects, which are filled apart.
struct cObjectRanges {
  size_t objects;
  size_t per;

  cObjectRanges(size_t n, size_t pieces) : objects(n), per((n + pieces - 1) / pieces) {}
  size_t count() const { return per == 0 ? 0 : (objects + per - 1) / per; }
  size_t Of(size_t object) const { return object / per; }
  cRange Range(size_t b) const { return {b * per, std::min(objects, (b + 1) * per)}; }
};

// The memberships one piece of a member pass finds, by object range
// ([range][k]), each in the order found.
using cFound = std::vector<std::vector<cMembership>>;

// Part members of units [r.begin, r.end): every non-"Ref" unit whose
// "DEVKEY" is a part's "KEY", in unit-list order.
void FindPartMembers(const cUnitList& units, const std::vector<cKind>& kinds, cRange r,
                     const cObjectPlan& plan, const cObjectRanges& ranges, cFound& out) {
  for (size_t u = r.begin; u < r.end; ++u) {
    if (kinds[u] == cKind::kPart) continue;
    plan.ForEachPart(units[u]->GetData(kw::DEVKEY),
                     [&](size_t i) { out[ranges.Of(i)].push_back({i, units[u]}); });
  }
}

// Net members of connections [r.begin, r.end): the other end of every
// connection at the net, in connection order. A connection whose A is the
// net counts through A only, as the per-net test looks at A before B.
void FindNetMembers(const cConList& cons, cRange r, const cObjectPlan& plan,
                    const cObjectRanges& ranges, cFound& out) {
  for (size_t k = r.begin; k < r.end; ++k) {
    const cCon& c = cons[k];
    plan.ForEachNet(c.A, [&](size_t i) { out[ranges.Of(i)].push_back({i, c.B}); });
    if (c.B == c.A) continue;
    plan.ForEachNet(c.B, [&](size_t i) { out[ranges.Of(i)].push_back({i, c.A}); });
  }
}

// All memberships in the order the two passes give: units first, then
// connections, each cut into pieces that run on several threads and are
// kept in piece order.
std::vector<cFound> FindMembers(const cUnitList& units, const std::vector<cKind>& kinds,
                                const cConList& cons, const cObjectPlan& plan,
                                const cObjectRanges& ranges, size_t min_per_piece) {
  const size_t unit_pieces = PieceCount(units.size(), min_per_piece);
  const size_t con_pieces = PieceCount(cons.size(), min_per_piece);
  std::vector<cFound> pieces(unit_pieces + con_pieces, cFound(ranges.count()));
  ParallelFor(pieces.size(), [&](size_t p) {
    if (p < unit_pieces) {
      const cRange r = PieceRange(units.size(), unit_pieces, p);
      FindPartMembers(units, kinds, r, plan, ranges, pieces[p]);
    } else {
      const cRange r = PieceRange(cons.size(), con_pieces, p - unit_pieces);
      FindNetMembers(cons, r, plan, ranges, pieces[p]);
    }
  });
  return pieces;
}

// One empty object per part or net unit.
void AddEmptyObjects(cObjectList& objects, const std::vector<cKind>& kinds) {
  for (cKind kind : kinds) {
    if (kind != cKind::kOther) objects.Add(cObject{});
  }
}

// Gives the objects of range `b` their units and members: a net's own unit
// first, then the members found, in piece order; each vector sized once.
void FillRange(cObjectList& objects, const cObjectPlan& plan, const std::vector<cFound>& found,
               size_t b, cRange r) {
  std::vector<size_t> counts(r.end - r.begin);
  for (const cFound& piece : found) {
    for (const cMembership& m : piece[b]) ++counts[m.object - r.begin];
  }
  for (size_t i = r.begin; i < r.end; ++i) {
    cObject& o = objects[i];
    o.data = plan.data(i);
    o.units.Reserve(counts[i - r.begin] + (plan.net(i) ? 1 : 0));
    o.pins.Reserve(counts[i - r.begin]);
    if (plan.net(i)) o.units.Add(o.data);
  }
  for (const cFound& piece : found) {
    for (const cMembership& m : piece[b]) {
      objects[m.object].units.Add(m.unit);
      objects[m.object].pins.Add(m.unit);
    }
  }
}

// Writes "ObjectType" on every object's unit.
void SetObjectTypes(const cObjectPlan& plan) {
  for (size_t i = 0; i < plan.size(); ++i) {
    plan.data(i)->SetData(kw::ObjectType, plan.net(i) ? kw::ObjNet : kw::Part);
  }
}

}  // namespace

// Kinds, members and the objects' vectors are made in pieces on several
// threads; the empty objects are made on one thread beside the plan.
// "ObjectType" entries are written on one thread beside the filling, once
// the member passes are over: adding an entry to a unit may move the texts
// the part chains point into, and units take their entries from the run's
// arena, which threads may not share.
cObjectList cPrjCtrl::Make_ObjectList(const cUnitList& units, const cConList& cons,
                                      size_t min_per_piece) {
  const std::vector<cKind> kinds = KindsOf(units, min_per_piece);
  cObjectList result;
  std::optional<const cObjectPlan> plan;
  RunBeside([&] { AddEmptyObjects(result, kinds); }, 1, [&](size_t) { plan.emplace(units, kinds); });
  const cObjectRanges ranges(plan->size(), PieceCount(units.size() + cons.size(), min_per_piece));
  const std::vector<cFound> found = FindMembers(units, kinds, cons, *plan, ranges, min_per_piece);
  RunBeside([&] { SetObjectTypes(*plan); }, ranges.count(),
            [&](size_t b) { FillRange(result, *plan, found, b, ranges.Range(b)); });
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
