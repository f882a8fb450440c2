// Building the object list and attaching paths. The straightforward reading
// scans the whole unit list per part, the whole connection list per net and
// the whole path list per pin; here each of those scans is replaced by an
// index built once, keeping the order the scans would give, so the whole
// build is linear in the size of the project. The long passes run in pieces
// on several threads; what each piece finds is kept by object range in
// piece order, so every object gets its members and every pin its paths in
// the order one thread would give them.

#include "common/object_builder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// Calls task(0..n-1) as ParallelFor does when `threads`, else in order on
// this thread: for a small project, starting threads costs more than the
// work.
void RunPieces(bool threads, size_t n, const std::function<void(size_t)>& task) {
  if (threads) {
    ParallelFor(n, task);
    return;
  }
  for (size_t i = 0; i < n; ++i) task(i);
}

// Runs `alone` on one thread while task(0..n-1) run on the others, as
// RunPieces.
void RunBeside(bool threads, const std::function<void()>& alone, size_t n,
               const std::function<void(size_t)>& task) {
  RunPieces(threads, n + 1, [&](size_t i) { i == 0 ? alone() : task(i - 1); });
}

// The kind of every unit of the list, read in pieces on several threads.
std::vector<cKind> KindsOf(const cUnitList& units, size_t min_per_piece) {
  std::vector<cKind> kinds(units.size());
  ParallelForRanges(units.size(), min_per_piece, [&](cRange r) {
    for (size_t i = r.begin; i < r.end; ++i) kinds[i] = KindOf(*units[i]);
  });
  return kinds;
}

// The first index (of an object, or of a pin within an object) of every
// key: an open-addressing table with linear probing, sized once to stay at
// most half full.
template <typename Key>
class cFirstIndex {
 public:
  explicit cFirstIndex(size_t keys) : slots_(2 * keys + 1) {}

  // The first index of `key`, to read or set; kNone for a new key.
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
  static uint64_t Hash(const std::pair<size_t, const cUnit*>& key) {
    return Hash(key.second) ^ (key.first * 0xff51afd7ed558ccdULL);
  }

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

// The objects that share a key (a text or a unit), each chain in object
// order: the first object per key, then the next object per object.
template <typename Key>
class cObjectChains {
 public:
  cObjectChains(size_t keys, size_t objects) : first_(keys), next_(objects, kNone) {}

  // Puts object `i` at the front of `key`'s chain: adding objects from last
  // to first leaves every chain in object order.
  void PushFront(const Key& key, size_t i) {
    size_t& first = first_[key];
    next_[i] = first;
    first = i;
  }
  template <typename F>
  void ForEach(const Key& key, F&& f) const {
    for (size_t i = first_.Find(key); i != kNone; i = next_[i]) f(i);
  }

 private:
  cFirstIndex<Key> first_;
  std::vector<size_t> next_;
};

// The objects in the making, in unit-list order: their units, whether each
// is a net, and chains of the objects by part "KEY" and by net unit. The
// part chains point into the units' texts.
class cObjectPlan {
 public:
  cObjectPlan(const cUnitList& units, const std::vector<cKind>& kinds)
      : data_(Objects(units, kinds)),
        parts_(Count(kinds, cKind::kPart), data_.size()),
        nets_(Count(kinds, cKind::kNet), data_.size()) {
    net_.reserve(data_.size());
    for (cKind kind : kinds) {
      if (kind != cKind::kOther) net_.push_back(kind == cKind::kNet);
    }
    for (size_t i = data_.size(); i-- > 0;) {
      if (net_[i]) {
        nets_.PushFront(data_[i], i);
      } else {
        parts_.PushFront(data_[i]->GetData(kw::KEY), i);
      }
    }
  }

  size_t size() const { return data_.size(); }
  cUnit* data(size_t i) const { return data_[i]; }
  bool net(size_t i) const { return net_[i]; }

  // Calls f(i) for every part object i whose "KEY" is `key`, in order.
  template <typename F>
  void ForEachPart(std::string_view key, F&& f) const {
    parts_.ForEach(key, f);
  }
  // Calls f(i) for every net object i of unit `u`, in order.
  template <typename F>
  void ForEachNet(const cUnit* u, F&& f) const {
    nets_.ForEach(u, f);
  }

 private:
  static size_t Count(const std::vector<cKind>& kinds, cKind kind) {
    return static_cast<size_t>(std::count(kinds.begin(), kinds.end(), kind));
  }
  static std::vector<cUnit*> Objects(const cUnitList& units, const std::vector<cKind>& kinds) {
    std::vector<cUnit*> out;
    out.reserve(units.size() - Count(kinds, cKind::kOther));
    for (size_t u = 0; u < units.size(); ++u) {
      if (kinds[u] != cKind::kOther) out.push_back(units[u]);
    }
    return out;
  }

  std::vector<cUnit*> data_;
  std::vector<bool> net_;
  cObjectChains<std::string_view> parts_;
  cObjectChains<const cUnit*> nets_;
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
    plan.ForEachPart(units[u]->GetData(kw::DEVKEY), [&](size_t i) {
      out[ranges.Of(i)].push_back({i, units[u]});
    });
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
  RunPieces(unit_pieces > 1 || con_pieces > 1, pieces.size(), [&](size_t p) {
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
  const size_t pieces = PieceCount(units.size() + cons.size(), min_per_piece);
  RunBeside(
      pieces > 1, [&] { AddEmptyObjects(result, kinds); }, 1,
      [&](size_t) { plan.emplace(units, kinds); });
  const cObjectRanges ranges(plan->size(), pieces);
  const std::vector<cFound> found = FindMembers(units, kinds, cons, *plan, ranges, min_per_piece);
  RunBeside(
      pieces > 1, [&] { SetObjectTypes(*plan); }, ranges.count(),
      [&](size_t b) { FillRange(result, *plan, found, b, ranges.Range(b)); });
  return result;
}

namespace {

// Objects of more pins than this index their pins; smaller ones are scanned.
constexpr size_t kScannedPins = 16;

// Where paths leave objects: the objects by their own unit, and the first
// pin of each member unit in every object. The pins of large objects are
// indexed; those of small ones are scanned, which is quicker.
class cPathExits {
 public:
  explicit cPathExits(cObjectList& objects)
      : objects_(objects),
        by_unit_(objects.size(), objects.size()),
        large_pins_(LargeObjectPins(objects)) {
    for (size_t i = objects.size(); i-- > 0;) by_unit_.PushFront(objects[i].data, i);
    for (size_t i = 0; i < objects.size(); ++i) {
      const cPinList& pins = objects[i].pins;
      if (pins.size() <= kScannedPins) continue;
      for (size_t k = 0; k < pins.size(); ++k) {
        size_t& first = large_pins_[{i, pins[k].unit}];
        if (first == kNone) first = k;
      }
    }
  }

  // Calls f(i, pin) for every pin through which a path that starts with
  // `start`, `next` leaves: in each object i of `start`, in order, the
  // first pin of `next`, when `next` is of "TYPE" "Pin" and the pin holds
  // no path (a unit that is a member twice takes its paths on its first pin
  // only, and attaching again adds nothing).
  template <typename F>
  void ForEachPin(const cUnit* start, const cUnit* next, F&& f) const {
    by_unit_.ForEach(start, [&](size_t i) {
      const size_t k = FirstPin(i, next);
      if (k == kNone) return;
      cPin& pin = objects_[i].pins[k];
      if (pin.paths.empty() && next->GetData(kw::TYPE) == kw::Pin) f(i, pin);
    });
  }

 private:
  static size_t LargeObjectPins(const cObjectList& objects) {
    size_t n = 0;
    for (const cObject& o : objects) n += o.pins.size() > kScannedPins ? o.pins.size() : 0;
    return n;
  }

  // The position of the first pin of `u` in object i, or kNone.
  size_t FirstPin(size_t i, const cUnit* u) const {
    const cPinList& pins = objects_[i].pins;
    if (pins.size() > kScannedPins) return large_pins_.Find({i, u});
    for (size_t k = 0; k < pins.size(); ++k) {
      if (pins[k].unit == u) return k;
    }
    return kNone;
  }

  cObjectList& objects_;
  cObjectChains<const cUnit*> by_unit_;
  cFirstIndex<std::pair<size_t, const cUnit*>> large_pins_;
};

// A path to attach to a pin: path `path / 2` of the list, reversed when
// `path` is odd.
struct cAttachment {
  cPin* pin;
  size_t path;
};

// The attachments one piece of the path list finds, by object range
// ([range][k]), each in path-list order.
using cAttachments = std::vector<std::vector<cAttachment>>;

}  // namespace

namespace cPathList2Object {

// Notes the pins that path `k` leaves through: as it runs, the pin of its
// second unit in the object of its first; reversed, the pin of its
// second-to-last unit in the object of its last.
void _Add_PathList2Object(const cUnitList& path, size_t k, const cPathExits& exits,
                          const cObjectRanges& ranges, cAttachments& out) {
  if (path.size() < 2) return;
  const size_t n = path.size();
  exits.ForEachPin(path[0], path[1], [&](size_t i, cPin& pin) {
    out[ranges.Of(i)].push_back({&pin, 2 * k});
  });
  exits.ForEachPin(path[n - 1], path[n - 2], [&](size_t i, cPin& pin) {
    out[ranges.Of(i)].push_back({&pin, 2 * k + 1});
  });
}

}  // namespace cPathList2Object

namespace {

// The attachments of all paths, found in pieces of the path list on several
// threads and kept in piece order.
std::vector<cAttachments> FindAttachments(cObjectList& objects, const cULList& paths,
                                          const cObjectRanges& ranges, size_t min_per_piece) {
  const cPathExits exits(objects);
  const size_t pieces = PieceCount(paths.size(), min_per_piece);
  std::vector<cAttachments> found(pieces, cAttachments(ranges.count()));
  ParallelFor(pieces, [&](size_t p) {
    const cRange r = PieceRange(paths.size(), pieces, p);
    for (size_t k = r.begin; k < r.end; ++k) {
      cPathList2Object::_Add_PathList2Object(paths[k], k, exits, ranges, found[p]);
    }
  });
  return found;
}

// Attaches the paths found for the pins of object range `b`, in piece order.
void AttachRange(const cULList& paths, const std::vector<cAttachments>& found, size_t b) {
  for (const cAttachments& piece : found) {
    for (const cAttachment& a : piece[b]) {
      const cUnitList& path = paths[a.path / 2];
      if (a.path % 2 == 0) {
        a.pin->paths.Add(path);
      } else {
        a.pin->paths.AddList(CopyUAOrderReplace(path));
      }
    }
  }
}

}  // namespace

// Attaching path by path gives every pin its paths in path-list order, a
// path that leaves through a pin both ways forward first, as attaching pin
// by pin over the whole path list would, without scanning the path list for
// each pin. Every pin is found before any is filled, so a pin that receives
// paths counts as empty throughout; then the pins are filled by object
// range, each range on its own thread.
void cPL2OL::_link(cObjectList& objects, const cULList& paths, size_t min_per_piece) {
  if (paths.empty()) return;
  const cObjectRanges ranges(objects.size(), PieceCount(paths.size(), min_per_piece));
  const std::vector<cAttachments> found = FindAttachments(objects, paths, ranges, min_per_piece);
  ParallelFor(ranges.count(), [&](size_t b) { AttachRange(paths, found, b); });
}
