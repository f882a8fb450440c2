/*
 * Tests the three path filters of cULList (DelIncludedPath, DelTurnBackPath and SimplifyPaths) by
 * building paths from blank-separated words, running one filter, and comparing the surviving paths
 * unit by unit with the expected indices. The fixture hands out one unit per word, so a repeated
 * word gives the same unit pointer. A trailing quote gives another unit with the same key. Each
 * check also asserts that the filter leaves its input list unchanged. A randomized test then holds
 * the inclusion filter to a pairwise rule over keys.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_arena.h"

namespace {

using Paths = std::vector<std::vector<cUnit*>>;

// Flattens each path to its unit pointers, so the comparisons check which units survive, not
// merely which keys.
Paths Units(const cULList& paths) {
  Paths out;
  for (const cUnitList& p : paths) out.emplace_back(p.begin(), p.end());
  return out;
}

class PathFiltersTest : public ::testing::Test {
 protected:
  // The unit of a word: "IC…", "R…" and "X…" are parts, "N…" nets, the rest
  // pins; the "KEY" is the word. A trailing "'" makes another unit with the
  // same "KEY".
  cUnit* Unit(const std::string& word) {
    auto it = units_.find(word);
    if (it != units_.end()) return it->second;
    // The key is the word up to its first quote: "IC1'" gives "IC1", and a word with no quote
    // keeps all of it, since find returns npos.
    const std::string key = word.substr(0, word.find('\''));
    cUnit* u = arena_.New();
    // rfind with position 0 is a prefix test, so "IC2" counts as a part while "XIC" counts through
    // its 'X'.
    const bool part = key.rfind("IC", 0) == 0 || key[0] == 'R' || key[0] == 'X';
    u->SetData(kw::TYPE, part ? "Ref" : key[0] == 'N' ? "Net" : "Pin");
    u->SetData(kw::KEY, key);
    // Units are stored under the whole word, so "IC1" and "IC1'" are two distinct units sharing
    // one key.
    return units_[word] = u;
  }

  // Paths of blank-separated words.
  cULList Make(const std::vector<std::string>& texts) {
    cULList paths;
    for (const std::string& text : texts) {
      cUnitList path;
      std::istringstream words(text);
      for (std::string w; words >> w;) path.Add(Unit(w));
      paths.Add(path);
    }
    return paths;
  }

  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::vector<size_t> kept;  // indices of the surviving paths
  };

  // filter is a pointer to a const member function of cULList, called on the input through .*, so
  // one helper serves all three filters.
  void Check(const Case& c, cULList (cULList::*filter)() const) {
    SCOPED_TRACE(c.name);
    const cULList in = Make(c.paths);
    const Paths before = Units(in);
    Paths want;
    // The expected list is built from the input's own unit vectors, in the order of kept, so the
    // filters must also keep the paths' order.
    for (size_t i : c.kept) want.push_back(before[i]);
    EXPECT_EQ(Units((in.*filter)()), want);
    // The filter returns a new list; the input must come back with the same units in the same
    // order.
    EXPECT_EQ(Units(in), before);
  }

  cUnitArena arena_;
  std::map<std::string, cUnit*> units_;
};

TEST_F(PathFiltersTest, InclusionFilter) {
  const Case cases[] = {
      {"empty list", {}, {}},
      {"one path", {"IC1 a N"}, {0}},
      {"empty path beside a path", {"", "IC1 a N"}, {1}},
      {"empty paths alone", {"", ""}, {0, 1}},
      {"forward and backward", {"IC1 a N", "IC1 a N b IC2", "IC2 b N"}, {1}},
      {"never in the middle", {"IC1 a N", "X IC1 a N"}, {0, 1}},
      {"chain of three", {"IC1 a", "IC1 a N", "IC1 a N b"}, {2}},
      {"longer one first", {"IC1 a N b", "IC1 a N"}, {0}},
      {"identical paths", {"IC1 a N", "IC1 a N"}, {0, 1}},
      {"reversed pair", {"IC1 a N b IC2", "IC2 b N a IC1"}, {0, 1}},
      {"equal keys, other units", {"IC1' a' N", "IC1 a N b IC2"}, {1}},
      {"one unit at the far end", {"IC2", "IC1 a N b IC2", "IC1"}, {1}},
      {"diverging", {"IC1 a N b IC2", "IC1 a N c IC3", "IC1 a Z"}, {0, 1, 2}},
  };
  // In "forward and backward", "IC1 a N" starts path 1 and "IC2 b N" is path 1 read from its end,
  // so only path 1 survives. Identical paths both stay, because inclusion needs a strictly longer
  // path.
  for (const Case& c : cases) Check(c, &cULList::DelIncludedPath);
}

TEST_F(PathFiltersTest, TurnBackFilter) {
  const Case cases[] = {
      {"empty list", {}, {}},
      {"at the start", {"R1 p2 R1 p1 N"}, {}},
      {"at the end", {"N p1 R1 p2 R1"}, {}},
      {"same key, other unit", {"R1 p2 R1'"}, {}},
      {"not consecutive", {"R1 p2 N p3 R1"}, {0}},
      {"other part", {"R1 p2 R2"}, {0}},
      {"net in the middle", {"R1 N R1"}, {0}},
      {"pins around a part", {"p1 R1 p1"}, {0}},
      {"order kept", {"IC1 a N", "R1 p2 R1", "", "IC2 b"}, {0, 2, 3}},
  };
  // Per these cases, a part, one pin, then a part with the same key drops the path wherever it
  // sits. A net or a second pin between them, or pins around a part, keeps the path.
  for (const Case& c : cases) Check(c, &cULList::DelTurnBackPath);
}

TEST_F(PathFiltersTest, SimplifyPathsRunsInclusionBeforeTurnBack) {
  const Case cases[] = {
      {"start of a turning-back path", {"IC1 a IC1", "IC1 a IC1 b N", "N b IC1", "IC2 c N"}, {3}},
      {"one turning-back path", {"R1 p2 R1"}, {}},
      {"empty list", {}, {}},
  };
  // In the first case, inclusion drops "IC1 a IC1" and "N b IC1" into "IC1 a IC1 b N", and the
  // turn-back filter then drops that path, leaving only 3. With the turn-back filter first, "N b
  // IC1" would survive.
  for (const Case& c : cases) Check(c, &cULList::SimplifyPaths);
}

TEST_F(PathFiltersTest, SurvivorsShareUnitsAndKeepTheirSysType) {
  cULList in = Make({"IC1 a N"});
  // sysType is set on the input path to show that it travels with the surviving path.
  in[0].sysType = "kind";
  const cULList out = in.SimplifyPaths();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].sysType, "kind");
  // A pointer comparison: the output holds the very unit that Unit("N") made.
  EXPECT_EQ(out[0][2], Unit("N"));
}

// A path A is included when some longer path B starts with A's keys, read
// from B's start or from B's end.
bool Included(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Only a strictly longer path can include. An empty path is included in every non-empty one,
  // because the loop never runs and both flags stay true.
  if (b.size() <= a.size()) return false;
  bool forward = true, backward = true;
  for (size_t i = 0; i < a.size(); ++i) {
    forward = forward && a[i] == b[i];
    backward = backward && a[i] == b[b.size() - 1 - i];
  }
  return forward || backward;
}

TEST_F(PathFiltersTest, InclusionFilterMatchesThePairwiseRule) {
  // A fixed seed makes each failing round reproducible by its number.
  std::mt19937 rng(20240611);
  cUnitArena arena;
  std::vector<cUnit*> pool;
  // "A" and "B" sit on two units each, so equal keys on different units are exercised.
  for (const char* key : {"A", "B", "C", "A", "B"}) {
    pool.push_back(arena.New());
    pool.back()->SetData(kw::KEY, key);
  }
  pool.push_back(arena.New());  // no "KEY": reads "NotHit"
  for (int round = 0; round < 3000; ++round) {
    cULList paths;
    std::vector<std::vector<std::string>> keys;
    const int n = std::uniform_int_distribution<int>(0, 10)(rng);
    for (int p = 0; p < n; ++p) {
      cUnitList path;
      keys.emplace_back();
      const int len = std::uniform_int_distribution<int>(0, 5)(rng);
      for (int i = 0; i < len; ++i) {
        cUnit* u = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
        path.Add(u);
        keys.back().push_back(u->GetData(kw::KEY));
      }
      paths.Add(path);
    }
    Paths want;
    for (size_t a = 0; a < keys.size(); ++a) {
      bool dropped = false;
      // A path drops as soon as any other path includes it; comparing a path with itself is
      // skipped.
      for (size_t b = 0; b < keys.size() && !dropped; ++b) {
        dropped = b != a && Included(keys[a], keys[b]);
      }
      if (!dropped) want.emplace_back(paths[a].begin(), paths[a].end());
    }
    // The round number in the message finds the failing draw under the fixed seed.
    ASSERT_EQ(Units(paths.DelIncludedPath()), want) << "round " << round;
  }
}

}  // namespace
