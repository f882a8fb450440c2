/*
 * Tests how key units are matched against units and how pair lists are merged into a unit list.
 * CompareDRC and CompareStrMojiTanni compare single values, and MatchUnit compares a whole key
 * unit. Plain entry cases become arena units through Make, and World turns unit cases and pair
 * cases into a cUnitList and a cULList. Merged runs the indexed MergeULL2UL, and ReferenceMerged
 * runs MergeUL2Unit for each unit over each pair. Both render with ListText, so whole results
 * compare as one string. Each call builds its own World, so the two merges start from equal inputs
 * and share no units.
 */
#include "import/unit_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "common/unit_arena.h"
#include "tests/import/record_text.h"

namespace {

// One entry of a unit: its category, its value and the attribute that SetActData stores; the
// default attribute shows in the texts as "<NotHit>".
struct E {
  std::string cat;
  std::string val;
  std::string act = "NotHit";
};
using Entries = std::vector<E>;
// The key entries become the pair list's first unit and the data entries its second. With units =
// 0 the list is empty, with 1 it holds only the key, and with 3 a second data unit is built from
// the same data entries.
struct PairCase {
  Entries key;
  Entries data;
  int units = 2;  // how many units the pair list holds: 0, 1, 2 or 3
};

// The arena owns the unit, so the pointer stays valid as long as the arena does; each entry's
// value is set before its attribute.
cUnit* Make(cUnitArena& arena, const Entries& entries) {
  cUnit* u = arena.New();
  for (const E& e : entries) {
    u->SetData(e.cat, e.val);
    u->SetActData(e.cat, e.act);
  }
  return u;
}

// A unit list and a list of pair lists built from their cases.
struct World {
  cUnitArena arena;
  cUnitList units;
  cULList pairs;

  // Index 2 of parts is the data entries again, so a third unit is a separate unit with equal
  // entries.
  World(const std::vector<Entries>& unit_cases, const std::vector<PairCase>& pair_cases) {
    for (const Entries& s : unit_cases) units.Add(Make(arena, s));
    for (const PairCase& p : pair_cases) {
      cUnitList pair;
      const Entries* parts[] = {&p.key, &p.data, &p.data};
      for (int i = 0; i < p.units; ++i) pair.Add(Make(arena, *parts[i]));
      pairs.Add(pair);
    }
  }
  // sysType is never set here, so every text begins with ":" as the expected strings show.
  std::string Text() const { return ListText(units); }
};

// What the merge means: every unit in order, every pair in order.
void ReferenceMerge(const cUnitList& units, const cULList& pairs) {
  // Each unit sees the pairs in list order, so a pair can match what an earlier pair wrote on that
  // same unit but never what a later one writes.
  for (cUnit* unit : units) {
    for (const cUnitList& pair : pairs) MergeUL2Unit(unit, pair);
  }
}

// A fresh World per call keeps this run from changing the units that ReferenceMerged starts from.
std::string Merged(const std::vector<Entries>& units, const std::vector<PairCase>& pairs) {
  World w(units, pairs);
  MergeULL2UL(w.units, w.pairs);
  return w.Text();
}

std::string ReferenceMerged(const std::vector<Entries>& units, const std::vector<PairCase>& pairs) {
  World w(units, pairs);
  ReferenceMerge(w.units, w.pairs);
  return w.Text();
}

// 0 means the rule matches and -1 that it does not. "*" stands for any run of bytes, the empty run
// included, the comparison is case-sensitive, and the whole target must be used up. For example
// "A*BC*BC" on "ABCBC" gives A, an empty run, BC, an empty run, BC, so 0; "ABC" lacks the second
// BC, so -1.
TEST(CompareDRCTest, WildcardRules) {
  struct Case {
    const char* rule;
    const char* target;
    int want;
  } cases[] = {
      {"R1", "R1", 0},     {"R1", "R12", -1},       {"R*", "R12", 0},       {"R*", "R", 0},
      {"R*", "r12", -1},   {"R*", "XR1", -1},       {"*", "", 0},           {"*", "NotHit", 0},
      {"**", "x", 0},      {"*1*", "U10", 0},       {"*1*", "U2", -1},      {"*B*", "ABC", 0},
      {"A*C*", "ABCD", 0}, {"A*C*", "BAC", -1},     {"A*B*C*", "ACB", -1},  {"A*B*C*", "AxBxC", 0},
      {"*B", "AB", 0},     {"*B", "B", 0},          {"*B", "ABC", -1},      {"A*B", "AxyB", 0},
      {"A*B", "AB", 0},    {"A*B", "AxyBz", -1},    {"A*B*C", "ABxC", 0},   {"A*A", "A", -1},
      {"AB*B", "AB", -1},  {"A*BC*BC", "ABCBC", 0}, {"A*BC*BC", "ABC", -1}, {"*BC", "ABCBC", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " ~ " + c.target);
    EXPECT_EQ(CompareDRC(c.rule, c.target), c.want);
  }
}

// Here "*" stands for exactly one byte and only as many bytes as the pattern holds are compared.
// So "U*" matches "U12", since the third byte is never looked at, but not "U", which is too short;
// an empty pattern matches anything.
TEST(CompareStrMojiTanniTest, OneByteWildcardsOnThePatternLength) {
  struct Case {
    const char* me;
    const char* you;
    int want;
  } cases[] = {
      {"U*", "U1", 0}, {"U*", "U12", 0},  {"U*", "U", -1},    {"U*", "V1", -1}, {"", "x", 0},
      {"", "", 0},     {"a*c", "abc", 0}, {"a*c", "abd", -1}, {"**", "ab", 0},  {"R1", "r1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.me) + " ~ " + c.you);
    EXPECT_EQ(CompareStrMojiTanni(c.me, c.you), c.want);
  }
}

// The attribute of each key entry chooses how its value is compared: none is exact, kw::MarkAST
// uses CompareDRC, kw::MarkNAST compares per byte, and kw::MarkSsContain is exact. The key matches
// (0) only when each of its entries matches.
TEST(MatchUnitTest, KeyEntriesByTheirAttribute) {
  const Entries unit = {{"KEY", "p.R1"}, {"RTYPE", "R12"}, {"REF", "U12"}};
  struct Case {
    const char* name;
    Entries key;
    int want;
  } cases[] = {
      {"no entries match everything", {}, 0},
      {"exact key", {{"KEY", "p.R1"}}, 0},
      {"exact key, other case", {{"KEY", "P.R1"}}, -1},
      {"exact key, trailing blank", {{"KEY", "p.R1 "}}, -1},
      {"NotHit matches a missing category", {{"MODEL", "NotHit"}}, 0},
      {"NotHit does not match a present one", {{"KEY", "NotHit"}}, -1},
      {"wildcard", {{"RTYPE", "R*", kw::MarkAST}}, 0},
      {"wildcard star on a missing category", {{"MODEL", "*", kw::MarkAST}}, 0},
      {"wildcard that fails", {{"RTYPE", "X*", kw::MarkAST}}, -1},
      {"per-character", {{"REF", "U*", kw::MarkNAST}}, 0},
      {"per-character empty", {{"MODEL", "", kw::MarkNAST}}, 0},
      {"contain mark is exact", {{"RTYPE", "R*", kw::MarkSsContain}}, -1},
      {"one failing entry fails all", {{"KEY", "p.R1"}, {"REF", "U1"}}, -1},
  };
  cUnitArena arena;
  const cUnit* u = Make(arena, unit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case makes a new key unit in the same arena, while u itself stays the same for all
    // cases.
    EXPECT_EQ(MatchUnit(Make(arena, c.key), u), c.want);
  }
  // A null key or a null unit never matches.
  EXPECT_EQ(MatchUnit(nullptr, u), -1);
  EXPECT_EQ(MatchUnit(u, nullptr), -1);
  // Under kw::MarkSsContain the "*" is an ordinary byte, so the value matches only the literal
  // "R*".
  cUnit* star = Make(arena, {{"RTYPE", "R*", kw::MarkSsContain}});
  EXPECT_EQ(MatchUnit(star, Make(arena, {{"RTYPE", "R*"}})), 0);
}

// Lists of 0 and 1 units have no data unit, so nothing is written even though both keys are empty
// and would match.
TEST(MergeTest, PairListsWithoutDataChangeNothing) {
  const std::vector<Entries> units = {{{"KEY", "A"}}};
  EXPECT_EQ(Merged(units, {{{}, {{"X", "1"}}, 0}, {{}, {{"X", "1"}}, 1}}), ":{KEY=A<NotHit>;}");
}

// Trace for unit A: the first pair overwrites VALUE 1k with 10k in its place and appends MODEL
// with attribute a. The empty key of the second pair matches both units, and its two data units,
// both IMP=1, leave one IMP entry. The third pair overwrites VALUE again, with attribute b.
TEST(MergeTest, DataEntriesOverwriteInPlaceWithTheirAttributes) {
  const std::vector<Entries> units = {{{"KEY", "A"}, {"VALUE", "1k"}}, {{"KEY", "B"}}};
  const std::vector<PairCase> pairs = {
      {{{"KEY", "A"}}, {{"VALUE", "10k"}, {"MODEL", "m", "a"}}},
      {{}, {{"IMP", "1"}}, 3},
      {{{"KEY", "A"}}, {{"VALUE", "22k", "b"}}},
  };
  EXPECT_EQ(Merged(units, pairs),
            ":{KEY=A<NotHit>;VALUE=22k<b>;MODEL=m<a>;IMP=1<NotHit>;}|"
            "{KEY=B<NotHit>;IMP=1<NotHit>;}");
}

// In the second call the VALUE=10k key is tested before the next pair writes that value, so MODEL
// is never added.
TEST(MergeTest, LaterPairMatchesWhatAnEarlierPairWrote) {
  const std::vector<Entries> units = {{{"KEY", "A"}}};
  EXPECT_EQ(
      Merged(units, {{{{"KEY", "A"}}, {{"VALUE", "10k"}}}, {{{"VALUE", "10k"}}, {{"MODEL", "M"}}}}),
      ":{KEY=A<NotHit>;VALUE=10k<NotHit>;MODEL=M<NotHit>;}");
  // An earlier pair never sees what a later one writes.
  EXPECT_EQ(
      Merged(units, {{{{"VALUE", "10k"}}, {{"MODEL", "M"}}}, {{{"KEY", "A"}}, {{"VALUE", "10k"}}}}),
      ":{KEY=A<NotHit>;VALUE=10k<NotHit>;}");
}

// Cases where what a pair writes decides whether a later pair matches; the
// indexed merge must give what testing every pair gives.
TEST(MergeTest, IndexedMergeEqualsTestingEveryPair) {
  // Copies as strings, so that the marks can stand as the attribute in the braced entries below.
  const std::string ast = kw::MarkAST;
  const std::string nast = kw::MarkNAST;
  struct Case {
    const char* name;
    std::vector<Entries> units;
    std::vector<PairCase> pairs;
  } cases[] = {
      {"overwritten before the later key is tested",
       {{{"KEY", "A"}}},
       {{{{"KEY", "A"}}, {{"V", "x"}}},
        {{{"KEY", "A"}}, {{"V", "y"}}},
        {{{"V", "x"}}, {{"X", "1"}}},
        {{{"V", "y"}}, {{"Y", "1"}}}}},
      {"value written away and back",
       {{{"KEY", "A"}}},
       {{{{"KEY", "A"}}, {{"V", "x"}}},
        {{{"V", "x"}}, {{"V", "y"}}},
        {{{"V", "y"}}, {{"V", "x"}}},
        {{{"V", "x"}}, {{"Z", "1"}}},
        {{{"V", "y"}}, {{"W", "1"}}}}},
      {"a pair rewrites the key category",
       {{{"KEY", "A"}}, {{"KEY", "B"}}},
       {{{{"KEY", "A"}}, {{"KEY", "B"}}},
        {{{"KEY", "B"}}, {{"M", "1"}}},
        {{{"KEY", "A"}}, {{"N", "1"}}}}},
      {"NotHit as a key value and as a written value",
       {{{"KEY", "A"}}, {{"KEY", "B"}, {"MODEL", "q"}}},
       {{{{"MODEL", "NotHit"}}, {{"MODEL", "m1"}}},
        {{{"MODEL", "NotHit"}}, {{"X", "1"}}},
        {{{"MODEL", "m1"}}, {{"MODEL", "NotHit"}}},
        {{{"MODEL", "NotHit"}}, {{"Y", "1"}}},
        {{{"KEY", "B"}}, {{"MODEL", "NotHit", "<z>"}}},
        {{{"MODEL", "NotHit"}}, {{"Z", "1"}}}}},
      {"patterns between exact keys",
       {{{"KEY", "A"}, {"RTYPE", "R"}}, {{"KEY", "B"}, {"RTYPE", "C"}}},
       {{{{"RTYPE", "R*", ast}}, {{"VALUE", "1k"}}},
        {{{"VALUE", "1k"}}, {{"T", "1"}}},
        {{}, {{"U", "1"}}},
        {{{"VALUE", "1*", nast}}, {{"W", "1"}}},
        {{{"KEY", "B"}}, {{"VALUE", "1k"}}},
        {{{"VALUE", "1k"}, {"U", "1"}}, {{"T", "2"}}}}},
      {"wildcard rule without star is exact",
       {{{"KEY", "A"}}, {{"KEY", "AB"}}},
       {{{{"KEY", "A", ast}}, {{"X", "1"}}}, {{{"KEY", "A*", ast}}, {{"Y", "1"}}}}},
      {"several categories, the filed one written late",
       {{{"KEY", "A"}}},
       {{{{"V", "x"}, {"KEY", "A"}}, {{"W", "1"}}},
        {{{"KEY", "A"}}, {{"V", "x"}}},
        {{{"V", "x"}, {"KEY", "A"}}, {{"W", "2"}}},
        {{{"W", "2"}, {"V", "x"}}, {{"KEY", "C"}}},
        {{{"KEY", "C"}}, {{"D", "1"}}}}},
      {"short and long pair lists",
       {{{"KEY", "A"}}},
       {{{{"KEY", "A"}}, {{"X", "1"}}, 1},
        {{{"KEY", "A"}}, {{"X", "2"}}, 3},
        {{{"X", "2"}}, {{"Y", "1"}}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Merged(c.units, c.pairs), ReferenceMerged(c.units, c.pairs));
  }
  // One case pinned to a fixed text, so that both merges cannot agree on a wrong result: V goes x,
  // y and back to x, so the V=x pair writes Z and the V=y pair writes no W.
  EXPECT_EQ(Merged(cases[1].units, cases[1].pairs), ":{KEY=A<NotHit>;V=x<NotHit>;Z=1<NotHit>;}");
}

// A key unit that stands in the unit list itself changes during the merge
// (it matches itself); later units are tested against the key as it then
// reads.
TEST(MergeTest, KeyUnitInsideTheUnitList) {
  cUnitArena arena;
  cUnit* key = Make(arena, {{"KEY", "A"}});
  cUnitList pair;
  pair.Add(key);
  pair.Add(Make(arena, {{"KEY", "B", "n"}}));
  cULList pairs;
  pairs.Add(pair);
  cUnitList units;
  units.Add(key);
  units.Add(Make(arena, {{"KEY", "B"}}));
  MergeULL2UL(units, pairs);
  // The first unit is the key itself: it matches, its KEY becomes B<n>, so the key now reads B and
  // the second unit's KEY=B matches too.
  EXPECT_EQ(ListText(units), ":{KEY=B<n>;}|{KEY=B<n>;}");
}

// Random worlds over small alphabets, so that keys, wildcard rules and
// written values collide often.
TEST(MergeTest, RandomWorldsEqualTestingEveryPair) {
  // A fixed seed makes every round repeatable; the round number in the trace names a failing one.
  std::mt19937 rng(20240601);
  auto pick = [&rng](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
  };
  const std::vector<std::string> cats = {"KEY", "V", "M"};
  const std::vector<std::string> vals = {"a", "b", "ab", "NotHit", ""};
  const std::vector<std::string> patterns = {"a*", "*b", "*", "a", "*a*"};
  // "NotHit" appears twice, so an entry has no mark two times in five.
  const std::vector<std::string> acts = {"NotHit", "NotHit", kw::MarkAST, kw::MarkNAST, "<x>"};
  auto entries = [&](bool key) {
    Entries s;
    for (const std::string& cat : cats) {
      // About one category in three is left out, so a unit or a key may hold none at all, and an
      // empty key matches every unit.
      if (rng() % 3 == 0) continue;
      const std::string act = pick(acts);
      // Only key entries with a wildcard mark get pattern values; data entries keep plain values
      // even with those marks, so the merge writes wildcard marks onto units.
      const bool pattern = key && (act == kw::MarkAST || act == kw::MarkNAST);
      s.push_back({cat, pattern ? pick(patterns) : pick(vals), act});
    }
    return s;
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<Entries> units(6);
    for (Entries& u : units) u = entries(false);
    std::vector<PairCase> pairs(8);
    // About one pair in eight holds only its key unit and so writes nothing.
    for (PairCase& p : pairs) p = {entries(true), entries(false), rng() % 8 == 0 ? 1 : 2};
    SCOPED_TRACE(round);
    // ASSERT stops at the first round that differs, so one failure is not followed by hundreds
    // more.
    ASSERT_EQ(Merged(units, pairs), ReferenceMerged(units, pairs));
  }
}

}  // namespace
