/*
 * Checks that cPrjCtrl::Make_ObjectList turns a unit list and its connections into one object per
 * part ("Ref") and per net, in unit-list order, and that cPL2OL::_link hangs each path on the pin
 * it leaves through. Small hand-made projects pin down single rules. RandomProjectTest builds a
 * seeded random project and compares both calls, at several piece sizes, with ScanObjects and
 * AttachByScans, which reach the same results by plain whole-list scans. The fixture's Add,
 * Connect and AddPath fill units_, cons_ and paths_, and these must be complete before
 * Make_ObjectList or _link reads them.
 */
#include "common/object_builder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/keywords.h"
#include "common/unit.h"
#include "common/unit_arena.h"
#include "tests/test_names.h"

namespace {

using Units = std::vector<cUnit*>;

class ObjectBuilderTest : public ::testing::Test {
 protected:
  // A unit of the unit list with "TYPE" `type` (none when empty), "KEY"
  // `key` and "DEVKEY" `devkey` (none when empty).
  cUnit* Add(const std::string& type, const std::string& key, const std::string& devkey = "") {
    cUnit* u = arena_.New();
    if (!type.empty()) u->SetData(kw::TYPE, type);
    if (!key.empty()) u->SetData(kw::KEY, key);
    if (!devkey.empty()) u->SetData(kw::DEVKEY, devkey);
    units_.Add(u);
    return u;
  }
  // Records each connection with the KEY of both ends; calling Connect twice for the same pair
  // adds a second connection, and the net then lists that unit twice.
  void Connect(cUnit* a, cUnit* b) { cons_.Add(a, b, a->GetData(kw::KEY), b->GetData(kw::KEY)); }
  void AddPath(std::initializer_list<cUnit*> units) {
    cUnitList path;
    for (cUnit* u : units) path.Add(u);
    paths_.Add(path);
  }

  // Member and pin lists are copied into vectors so that gtest can compare and print them whole.
  static Units Members(const cObject& o) { return Units(o.units.begin(), o.units.end()); }
  static Units PinUnits(const cObject& o) {
    Units out;
    for (const cPin& p : o.pins) out.push_back(p.unit);
    return out;
  }
  static std::vector<Units> Paths(const cPin& pin) {
    std::vector<Units> out;
    for (const cUnitList& p : pin.paths) out.emplace_back(p.begin(), p.end());
    return out;
  }

  cUnitArena arena_;
  cUnitList units_;
  cConList cons_;
  cULList paths_;
};

TEST_F(ObjectBuilderTest, OneObjectPerPartAndNetInUnitListOrder) {
  cUnit* n1 = Add("Net", "N1");
  cUnit* ic1 = Add("Ref", "IC1");
  cUnit* p1 = Add("Pin", "IC1.1", "IC1");
  cUnit* odd = Add("Net", "IC1.X", "IC1");
  Add("Ref", "IC2", "IC1");
  cUnit* p2 = Add("Pin", "IC2.1", "IC2");
  cUnit* lone = Add("Net", "N2");
  Add("Pin", "floating");
  Add("Other", "O1", "IC1");
  Connect(p1, n1);
  Connect(n1, p2);
  Connect(p1, n1);

  const cObjectList objects = cPrjCtrl::Make_ObjectList(units_, cons_);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[0].data, n1);
  // A net's members are the net itself, then the far end of each connection in connection order,
  // so the repeated p1–n1 connection lists p1 twice; the net is no pin of its own.
  EXPECT_EQ(Members(objects[0]), (Units{n1, p1, p2, p1}));
  EXPECT_EQ(PinUnits(objects[0]), (Units{p1, p2, p1}));
  EXPECT_EQ(objects[0].GetObjectType(), "Net");

  EXPECT_EQ(objects[1].data, ic1);
  // A part's members are the non-Ref units whose DEVKEY is its KEY, in unit-list order: the Net
  // odd and the "Other" unit units_[8] count, the Ref IC2 does not.
  EXPECT_EQ(Members(objects[1]), (Units{p1, odd, units_[8]}));
  EXPECT_EQ(PinUnits(objects[1]), Members(objects[1]));
  EXPECT_EQ(ic1->GetData(kw::ObjectType), "Part");

  // odd is a member of IC1 and also a net of its own without connections; the Ref IC2 makes
  // objects[3], while "floating" and the "Other" unit make no object.
  EXPECT_EQ(Members(objects[2]), (Units{odd}));
  EXPECT_EQ(Members(objects[3]), (Units{p2}));
  EXPECT_EQ(objects[4].data, lone);
  EXPECT_EQ(Members(objects[4]), (Units{lone}));
  EXPECT_EQ(objects[4].pins.size(), 0u);
  // Make_ObjectList also writes ObjectType onto units: "Part" on ic1, "Net" on odd, "NotHit" on
  // p1.
  EXPECT_EQ(p1->GetData(kw::ObjectType), "NotHit");
  EXPECT_EQ(odd->GetData(kw::ObjectType), "Net");
}

TEST_F(ObjectBuilderTest, PartWithoutKeyCollectsUnitsWithoutDevkey) {
  cUnit* part = Add("Ref", "");
  cUnit* a = Add("Pin", "a");
  Add("Pin", "b", "IC9");
  Add("Ref", "R1");
  cUnit* c = Add("", "c");
  const cObjectList objects = cPrjCtrl::Make_ObjectList(units_, cons_);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].data, part);
  // A part without KEY matches the units whose DEVKEY is empty: a and the typeless c, not b, and
  // not the Ref R1, which makes the second object.
  EXPECT_EQ(Members(objects[0]), (Units{a, c}));
  EXPECT_EQ(objects[0].data->entries().back().act, "NotHit");
}

TEST_F(ObjectBuilderTest, PinConnectedToTwoNetsIsAMemberOfBoth) {
  cUnit* pin = Add("Pin", "P");
  cUnit* n1 = Add("Net", "N1");
  cUnit* n2 = Add("Net", "N2");
  Connect(n2, pin);
  Connect(pin, n1);
  const cObjectList objects = cPrjCtrl::Make_ObjectList(units_, cons_);
  ASSERT_EQ(objects.size(), 2u);
  // A net lists the pin whichever end of the connection the pin is on, and objects follow
  // unit-list order (n1 before n2), not connection order.
  EXPECT_EQ(Members(objects[0]), (Units{n1, pin}));
  EXPECT_EQ(Members(objects[1]), (Units{n2, pin}));
}

// The objects as whole scans give them: per part every unit of the list,
// per net every connection.
struct ScannedObject {
  cUnit* data;
  Units units;
  Units pins;
  std::string type;
};

// Reference result by brute force: all units are scanned for each part and all connections for
// each net, so the cost is quadratic.
std::vector<ScannedObject> ScanObjects(const cUnitList& units, const cConList& cons) {
  std::vector<ScannedObject> out;
  for (cUnit* u : units) {
    const std::string& type = u->GetData(kw::TYPE);
    if (type == kw::Ref) {
      ScannedObject& o = out.emplace_back(ScannedObject{u, {}, {}, "Part"});
      for (cUnit* v : units) {
        if (v->GetData(kw::TYPE) == kw::Ref || v->GetData(kw::DEVKEY) != u->GetData(kw::KEY))
          continue;
        o.units.push_back(v);
        o.pins.push_back(v);
      }
    } else if (type == kw::Net) {
      ScannedObject& o = out.emplace_back(ScannedObject{u, {u}, {}, "Net"});
      for (const cCon& c : cons) {
        // When c.A and c.B are both u this yields c.B, so a net joined to itself is listed again
        // as its own member.
        cUnit* other = c.A == u ? c.B : c.B == u ? c.A : nullptr;
        if (other == nullptr) continue;
        o.units.push_back(other);
        o.pins.push_back(other);
      }
    }
  }
  return out;
}

// Attaches paths member by member over the whole path list.
void AttachByScans(cObjectList& objects, const cULList& paths) {
  for (cObject& o : objects) {
    for (cUnit* m : o.units) {
      cPin* pin = o.pins.U2P(m);
      // Only Pin-typed members with a pin entry get paths, and a pin already holding paths is
      // skipped, so a unit listed twice fills only the pin U2P finds.
      if (m->GetData(kw::TYPE) != kw::Pin || pin == nullptr || !pin->paths.empty()) continue;
      for (const cUnitList& p : paths) {
        const size_t n = p.size();
        // A path needs at least an object and a member; shorter paths fit nowhere.
        if (n < 2) continue;
        if (p[0] == o.data && p[1] == m) pin->paths.Add(p);
        // A path ending member-then-object is stored as a reversed copy, so stored paths start at
        // the object; {ic1, c, ic1} matches both ways and is stored twice.
        if (p[n - 1] == o.data && p[n - 2] == m) pin->paths.AddList(CopyUAOrderReplace(p));
      }
    }
  }
}

// A project of parts, pins and nets drawn at random, with the odd cases the
// indexes must keep apart: units listed twice, parts sharing a key, parts
// without members, units without "DEVKEY", nets joined to themselves,
// connections at units that are no object, and a few large objects.
class RandomProjectTest : public ObjectBuilderTest {
 protected:
  void SetUp() override {
    // i % 37 repeats the first three numbers, so three keys are each shared by two parts.
    for (int i = 0; i < 40; ++i) parts_.push_back(Add("Ref", Numbered("P", i % 37)));
    for (int i = 0; i < 60; ++i) nets_.push_back(Add("Net", Numbered("N", i), "P3"));
    for (int i = 0; i < 400; ++i) {
      // Every fifth pin goes to part 1, making it a large object; random numbers from 37 to 44
      // name no part's key.
      const size_t part = i % 5 == 0 ? 1 : random_() % 45;
      // Every 50th pin gets no DEVKEY and every 30th is typed "Other" instead of "Pin".
      const std::string devkey = i % 50 == 0 ? "" : Numbered("P", part);
      pins_.push_back(Add(i % 30 == 0 ? "Other" : "Pin", Numbered("X", i), devkey));
    }
    // Thirty units are appended a second time: odd i picks parts, even i picks nets, or pins when
    // i is a multiple of 3.
    for (int i = 0; i < 30; ++i) units_.Add(Pick(i % 2 ? parts_ : i % 3 ? nets_ : pins_));
    // Added after the repeats and never given members, so its object comes last and is empty.
    parts_.push_back(Add("Ref", "Lonely"));
    for (int i = 0; i < 900; ++i) {
      // Every ninth connection starts at a pin rather than a net; every fourth of the others goes
      // to one of the first three nets, making them large.
      cUnit* net = i % 9 == 0 ? Pick(pins_) : i % 4 == 0 ? nets_[i % 3] : Pick(nets_);
      // Every 40th connection joins a unit to itself and every 25th reaches a part; swapping on
      // even i puts the net at either end.
      cUnit* other = i % 40 == 0 ? net : i % 25 == 0 ? Pick(parts_) : Pick(pins_);
      if (i % 2 == 0) std::swap(net, other);
      Connect(net, other);
    }
  }

  cUnit* Pick(const Units& from) { return from[random_() % from.size()]; }
  // Paths from object to object through members, most of which leave.
  void AddRandomPaths(const cObjectList& objects) {
    // An object without members lends a random pin instead, which gives paths that fit no pin.
    auto member = [&](const cObject& o) { return Pick(Members(o).empty() ? pins_ : Members(o)); };
    for (int i = 0; i < 600; ++i) {
      const cObject& from = objects[random_() % objects.size()];
      const cObject& to = objects[random_() % objects.size()];
      cUnitList path;
      // Each index rule drops or swaps one step, so some paths lack the start object, the first
      // member or the end object, and some return to their start.
      if (i % 50 != 0) path.Add(from.data);
      if (i % 7 != 0) path.Add(member(from));
      if (i % 3 == 0) path.Add(Pick(nets_));
      path.Add(i % 11 == 0 ? from.data : member(to));
      if (i % 13 != 0) path.Add(to.data);
      paths_.Add(path);
    }
  }

  // Fixed seed: the same project on every run, so a failure repeats.
  std::mt19937 random_{7};
  Units parts_;
  Units nets_;
  Units pins_;
};

TEST_F(RandomProjectTest, PiecesGiveTheObjectsOfWholeScans) {
  const std::vector<ScannedObject> expected = ScanObjects(units_, cons_);
  // Piece minimums from 1 up to more than the project's unit count; each must give exactly the
  // scan's objects.
  for (size_t min_per_piece : {size_t{1}, size_t{300}, size_t{100000}}) {
    SCOPED_TRACE(min_per_piece);
    const cObjectList objects = cPrjCtrl::Make_ObjectList(units_, cons_, min_per_piece);
    ASSERT_EQ(objects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(objects[i].data, expected[i].data);
      EXPECT_EQ(Members(objects[i]), expected[i].units);
      EXPECT_EQ(PinUnits(objects[i]), expected[i].pins);
      EXPECT_EQ(objects[i].GetObjectType(), expected[i].type);
    }
  }
}

TEST_F(RandomProjectTest, PiecesGiveThePathsOfWholeScans) {
  cObjectList expected = cPrjCtrl::Make_ObjectList(units_, cons_);
  AddRandomPaths(expected);
  AttachByScans(expected, paths_);
  for (size_t min_per_piece : {size_t{1}, size_t{100000}}) {
    SCOPED_TRACE(min_per_piece);
    cObjectList objects = cPrjCtrl::Make_ObjectList(units_, cons_);
    cPL2OL::_link(objects, paths_, min_per_piece);
    cPL2OL::_link(objects, paths_, min_per_piece);  // adds nothing
    size_t attached = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      for (size_t k = 0; k < expected[i].pins.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "object " << i << " pin " << k);
        EXPECT_EQ(Paths(objects[i].pins[k]), Paths(expected[i].pins[k]));
        attached += expected[i].pins[k].paths.size();
      }
    }
    // Guards against random paths that attach almost nowhere, which would leave the comparison
    // nearly empty.
    EXPECT_GT(attached, 300u);
  }
}

TEST_F(ObjectBuilderTest, PathsGoToThePinsTheyLeaveThrough) {
  cUnit* ic1 = Add("Ref", "IC1");
  cUnit* a = Add("Pin", "IC1.a", "IC1");
  cUnit* c = Add("Pin", "IC1.c", "IC1");
  cUnit* net = Add("Net", "N");
  cUnit* ic2 = Add("Ref", "IC2");
  cUnit* b = Add("Pin", "IC2.b", "IC2");
  Connect(a, net);
  Connect(net, b);
  Connect(c, net);
  Connect(net, c);
  AddPath({ic1, a, net, b, ic2});  // forward at IC1.a, reversed at IC2.b
  AddPath({ic1});                  // one unit: nowhere
  AddPath({net, b, ic2});          // forward at the net's pin of IC2.b
  AddPath({ic1, c, ic1});          // both ways at IC1.c
  AddPath({ic2, b, net, a, ic1});  // forward at IC2.b, reversed at IC1.a
  AddPath({});
  AddPath({net, c});  // forward at the first of the net's two pins of IC1.c

  // Objects follow unit order: IC1, the net, IC2; the net's pins are a, b, c, c from its four
  // connections.
  cObjectList objects = cPrjCtrl::Make_ObjectList(units_, cons_);
  cPL2OL::_link(objects, paths_);
  cPL2OL::_link(objects, paths_);  // pins that hold paths are skipped
  const cObject& o_ic1 = objects[0];
  const cObject& o_net = objects[1];
  const cObject& o_ic2 = objects[2];
  // IC1.a gets the forward path and the reversed copy of the path from IC2, and both read ic1, a,
  // net, b, ic2.
  EXPECT_EQ(Paths(*o_ic1.pins.begin()),
            (std::vector<Units>{{ic1, a, net, b, ic2}, {ic1, a, net, b, ic2}}));
  EXPECT_EQ(Paths(o_ic1.pins[1]), (std::vector<Units>{{ic1, c, ic1}, {ic1, c, ic1}}));
  EXPECT_EQ(Paths(o_ic2.pins[0]),
            (std::vector<Units>{{ic2, b, net, a, ic1}, {ic2, b, net}, {ic2, b, net, a, ic1}}));
  EXPECT_EQ(Paths(o_net.pins[1]), (std::vector<Units>{{net, b, ic2}}));
  EXPECT_TRUE(o_net.pins[0].paths.empty());
  // IC1.c is a member of the net twice: only its first pin is filled.
  EXPECT_EQ(Paths(o_net.pins[2]), (std::vector<Units>{{net, c}}));
  EXPECT_TRUE(o_net.pins[3].paths.empty());
}

TEST_F(ObjectBuilderTest, OnlyPinMembersReceivePathsInPathListOrder) {
  cUnit* ic1 = Add("Ref", "IC1");
  cUnit* a = Add("Pin", "IC1.a", "IC1");
  cUnit* x = Add("Net", "IC1.x", "IC1");
  cUnit* n = Add("Net", "N");
  AddPath({ic1, x, n});
  AddPath({n, a, ic1});
  AddPath({ic1, a, n});
  cObjectList objects = cPrjCtrl::Make_ObjectList(units_, cons_);
  cPL2OL::_link(objects, paths_);
  // x is a member and pin of IC1 but typed Net, so {ic1, x, n} goes nowhere; a gets the reversed
  // second path before the third, in path-list order.
  EXPECT_EQ(Paths(objects[0].pins[0]), (std::vector<Units>{{ic1, a, n}, {ic1, a, n}}));
  EXPECT_TRUE(objects[0].pins[1].paths.empty());
}

}  // namespace
