/*
 * Tests cPowLogicCheck::Judge on part objects built by cPartFixture. It checks the verdict text
 * written under stPOWLOGIC on each power input pin, the part verdict written on the object's data
 * unit, and that net objects are left untouched. Each case builds a fresh object, since the
 * fixture keeps every unit it makes for the whole test.
 */
#include "analysis/pow_logic_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/keywords.h"
#include "tests/analysis/part_fixture.h"
#include "tests/analysis/unit_text.h"

namespace {

using PowLogicCheckTest = cPartFixture;

TEST_F(PowLogicCheckTest, VerdictTextsOfPowerInputs) {
  // Levels (cLOGIC against jLOGIC) and volts (cVOLT against jVOLT) are judged separately, and a
  // missing value prints as NotHit. In the first case the levels H and H give OK, while the volts
  // 5 and 3.3 give x. With both values of a kind missing, that kind reads OK.
  const std::string in = "TYPE=Pin,IOTYPE=In,cSIG=POW";
  struct Case {
    std::string pin, text;
  } cases[] = {
      {in + ",cLOGIC=H,jLOGIC=H,cVOLT=5,jVOLT=3.3", "[LOGIC]:OK [VOLT]:x (C:5/J:3.3)"},
      {in + ",cLOGIC=H,jLOGIC=L,cVOLT=3.3,jVOLT=3.3", "[LOGIC]:x [VOLT]:OK (C:3.3/J:3.3)"},
      {in, "[LOGIC]:OK [VOLT]:OK (C:NotHit/J:NotHit)"},
      {in + ",cLOGIC=L,cVOLT=0", "[LOGIC]:x [VOLT]:x (C:0/J:NotHit)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pin);
    cObject& o = Part("ObjectType=Part", {c.pin});
    cPowLogicCheck::Judge(o);
    EXPECT_EQ(o.units[0]->GetData(kw::stPOWLOGIC), c.text);
  }
}

TEST_F(PowLogicCheckTest, PartVerdictFollowsTheLevelsOnly) {
  const std::string ok = "TYPE=Pin,IOTYPE=In,cSIG=POW,cLOGIC=H,jLOGIC=H,cVOLT=5,jVOLT=3.3";
  // `ok` has volts that differ, yet a part made only of `ok` pins is expected to be OK, because
  // only the level mismatch in `ng` turns the part NG.
  const std::string ng = "TYPE=Pin,IOTYPE=In,cSIG=POW,cLOGIC=H,jLOGIC=L";
  struct Case {
    std::vector<std::string> pins;
    std::string verdict;
  } cases[] = {
      {{ok, ok}, "OK"},
      {{ok, ng}, "NG"},
      {{"TYPE=Pin,IOTYPE=Out,cSIG=POW", "TYPE=Pin,IOTYPE=In,cSIG=SIG",
        "TYPE=Net,IOTYPE=In,cSIG=POW"},
       "NON"},
      {{}, "NON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    cObject& o = Part("ObjectType=Part", c.pins);
    cPowLogicCheck::Judge(o);
    EXPECT_EQ(o.data->GetData(kw::stPOWLOGIC), c.verdict);
    // The third case holds an output, a signal-only input and a Net-type unit, so it has no power
    // input pin, just as the empty part. Every such unit is still expected to be marked NotHit.
    if (c.verdict == "NON") {
      for (const cUnit* u : o.units) EXPECT_EQ(u->GetData(kw::stPOWLOGIC), "NotHit");
    }
  }
}

TEST_F(PowLogicCheckTest, NetsAreLeftAloneAndAgainGivesTheSame) {
  cObject& net = Part("ObjectType=Net", {"TYPE=Pin,IOTYPE=In,cSIG=POW"});
  cPowLogicCheck::Judge(net);
  // The net's data unit keeps only its ObjectType entry and the pin keeps its three entries, so
  // nothing is written.
  EXPECT_EQ(net.data->count(), 1);
  EXPECT_EQ(net.units[0]->count(), 3);

  cObject& o = Part("ObjectType=Part", {"TYPE=Pin,IOTYPE=In,cSIG=POW,cLOGIC=H,jLOGIC=L"});
  cPowLogicCheck::Judge(o);
  cPowLogicCheck::Judge(o);
  // Only ObjectType and stPOWLOGIC are expected after two runs, so the second Judge overwrites the
  // verdict instead of adding another entry.
  EXPECT_EQ(o.data->count(), 2);
  EXPECT_EQ(o.data->GetData(kw::stPOWLOGIC), "NG");
}

}  // namespace
