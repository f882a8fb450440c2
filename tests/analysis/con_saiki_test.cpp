/*
 * Tests cConSAIKI's path walk over small unit graphs in search mode "All". The fixture makes units
 * in an arena and links them with connections that carry both keys. Search wires a new cSearchRun,
 * the mode condition and the start part into the walker before PathSearch and Finish. The walker's
 * paths are then compared as space-joined key strings.
 */
#include "analysis/con_saiki.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "analysis/search_modes.h"
#include "common/keywords.h"
#include "common/unit_arena.h"
#include "tests/analysis/unit_text.h"

namespace {

class ConSAIKITest : public ::testing::Test {
 protected:
  cUnit* Unit(const std::string& text) {
    cUnit* u = arena_.New();
    SetEntries(*u, text);
    return u;
  }
  void Connect(cUnit* a, cUnit* b) { cons_.Add(a, b, a->GetData(kw::KEY), b->GetData(kw::KEY)); }
  // Searches from `start` of `part` in mode "All".
  const cULList& Search(cUnit* part, cUnit* start) {
    // Each search gets a fresh run over the fixture's connections and error stream, replacing any
    // earlier run.
    run_.emplace(cons_, err_);
    walker_.run = &*run_;
    kModeAll.FillCondition(walker_.cond);
    walker_.prefix = part;
    walker_.PathSearch(start);
    run_->Finish();
    return walker_.paths;
  }
  static std::string Keys(const cUnitList& path) {
    std::string keys;
    for (const cUnit* u : path) keys += u->GetData(kw::KEY) + " ";
    return keys;
  }

  cUnitArena arena_;
  cConList cons_;
  std::ostringstream err_;
  std::optional<cSearchRun> run_;
  cConSAIKI walker_;
};

// The netlist import connects each pin to its net first, then to its part:
// the walk explores the net before it turns back into the start part, which
// ends the path there without recording it.
TEST_F(ConSAIKITest, BranchesInListOrderAndTheTurnBackIsNotRecorded) {
  cUnit* ic1 = Unit("TYPE=Ref,KEY=IC1,RTYPE=IC,PinCount=14");
  cUnit* a = Unit("TYPE=Pin,KEY=IC1.1");
  cUnit* net = Unit("TYPE=Net,KEY=N");
  cUnit* ic2 = Unit("TYPE=Ref,KEY=IC2,RTYPE=IC");
  cUnit* b = Unit("TYPE=Pin,KEY=IC2.1");
  cUnit* c = Unit("TYPE=Pin,KEY=IC2.2");
  Connect(net, a);
  Connect(ic1, a);
  Connect(net, b);
  Connect(ic2, b);
  Connect(net, c);
  Connect(ic2, c);
  const cULList& paths = Search(ic1, a);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(Keys(paths[0]), "IC1 IC1.1 N IC2.1 IC2 ");
  EXPECT_EQ(Keys(paths[1]), "IC1 IC1.1 N IC2.2 IC2 ");
  // IC1 has 14 pins and so ends with ET_Pins2Over; IC2 has no pin count and ends by its type.
  EXPECT_EQ(ic1->GetData(kw::PATHEND_TYPE), "ET_Pins2Over");
  EXPECT_EQ(ic2->GetData(kw::PATHEND_TYPE), "ET_RType");
  EXPECT_EQ(net->GetData(kw::Passed), "True");
  // After the walk, every connection is expected to have again set.
  for (const cCon& con : cons_) EXPECT_TRUE(con.again);
}

TEST_F(ConSAIKITest, WalksAMillionUnitChainOnItsOwnStack) {
  // Each resistor adds a net, an input pin, the part and an output pin to the chain, in that path
  // order.
  constexpr int kResistors = 250000;  // four units each
  cUnit* part = Unit("TYPE=Ref,KEY=U1,RTYPE=U");
  cUnit* start = Unit("TYPE=Pin");
  Connect(part, start);
  cUnit* pin = start;
  for (int i = 0; i < kResistors; ++i) {
    cUnit* net = Unit("TYPE=Net");
    cUnit* r = Unit("TYPE=Ref,RTYPE=R");
    cUnit* in = Unit("TYPE=Pin");
    cUnit* out = Unit("TYPE=Pin");
    Connect(net, pin);
    Connect(net, in);
    Connect(r, in);
    Connect(r, out);
    pin = out;
  }
  // NonConnect ends the path at this last net with ET_NonConnect.
  cUnit* end = Unit("TYPE=Net,KEY=END,R_TERMS=NonConnect");
  Connect(end, pin);
  const cULList& paths = Search(part, start);
  ASSERT_EQ(paths.size(), 1u);
  // The path holds the part, the start pin, four units per resistor and the end net: 2 + 4 ×
  // 250000 + 1 = 1,000,003 units.
  EXPECT_EQ(paths[0].size(), 2u + 4u * kResistors + 1u);
  EXPECT_EQ(paths[0].back(), end);
  EXPECT_EQ(end->GetData(kw::PATHEND_TYPE), "ET_NonConnect");
}

}  // namespace
