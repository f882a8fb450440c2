/*
 * Tests the pin rating and the part pass of cAnalysisObSys on units built from "CAT=VAL" texts.
 * The table shows the rating rules. stLOGIC is OK when cLOGIC equals jLOGIC, NG when they differ,
 * and NON when either one is missing, NON or NotHit. stPOW is set only for cSIG=POW; there it
 * follows stLOGIC, and a NON logic counts as NG.
 */
#include "analysis/analysis_obsys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/keywords.h"
#include "tests/analysis/part_fixture.h"
#include "tests/analysis/unit_text.h"

namespace {

using cAnalysisObSys::_Analisys_ObSys;
using cAnalysisObSys::_Analisys_Pin_Logic;

TEST(AnalysisObSysTest, PinRatingTable) {
  struct Case {
    std::string pin;
    std::string logic, pow;  // "stLOGIC" and "stPOW" afterwards
  } cases[] = {
      {"TYPE=Pin", "NON", "NotHit"},
      {"TYPE=Pin,jLOGIC=H", "NON", "NotHit"},
      {"TYPE=Pin,cLOGIC=H", "NON", "NotHit"},
      {"TYPE=Pin,cLOGIC=NON,jLOGIC=NON", "NON", "NotHit"},
      {"TYPE=Pin,cLOGIC=L,jLOGIC=L", "OK", "NotHit"},
      {"TYPE=Pin,cLOGIC=H,jLOGIC=L", "NG", "NotHit"},
      {"TYPE=Pin,cLOGIC=L,jLOGIC=L,cSIG=POW", "OK", "OK"},
      {"TYPE=Pin,cLOGIC=H,jLOGIC=L,cSIG=POW", "NG", "NG"},
      {"TYPE=Pin,cSIG=POW", "NON", "NG"},
      {"TYPE=Pin,cLOGIC=L,jLOGIC=L,cSIG=SIG", "OK", "NotHit"},
      {"TYPE=Pin,cLOGIC=H,jLOGIC=NotHit", "NON", "NotHit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pin);
    cUnit u;
    SetEntries(u, c.pin);
    EXPECT_TRUE(_Analisys_Pin_Logic(u));  // the first rating is new
    EXPECT_EQ(u.GetData(kw::stLOGIC), c.logic);
    EXPECT_EQ(u.GetData(kw::stPOW), c.pow);
    EXPECT_FALSE(_Analisys_Pin_Logic(u));  // nothing changed since
  }
}

TEST(AnalysisObSysTest, PinRatingReportsAChangeOfEitherValue) {
  cUnit u;
  // stLOGIC stays OK but stPOW goes from NG to OK, and that single change is enough for a true
  // result.
  SetEntries(u, "TYPE=Pin,cLOGIC=H,jLOGIC=H,cSIG=POW,stLOGIC=OK,stPOW=NG");
  EXPECT_TRUE(_Analisys_Pin_Logic(u));
  EXPECT_EQ(u.GetData(kw::stPOW), "OK");
  cUnit other;
  SetEntries(other, "TYPE=Net,cLOGIC=H");
  // A net is not rated: the call returns false and adds no entries to the net's two.
  EXPECT_FALSE(_Analisys_Pin_Logic(other));
  EXPECT_EQ(other.count(), 2);
}

using AnalysisObSysPartTest = cPartFixture;

TEST_F(AnalysisObSysPartTest, ObjectsThatAreNoPartsAreLeftAlone) {
  // Only ObjectType decides here, so RTYPE=IC and a POW output pin still leave both counts
  // unchanged.
  cObject& net = Part("ObjectType=Net,RTYPE=IC", {"TYPE=Pin,IOTYPE=Out,cSIG=POW"});
  EXPECT_FALSE(_Analisys_ObSys(net));
  EXPECT_EQ(net.data->count(), 2);
  EXPECT_EQ(net.units[0]->count(), 3);
}

TEST_F(AnalysisObSysPartTest, StatusOfTheIcByItsPowerInputs) {
  const std::string in_ok = "TYPE=Pin,IOTYPE=In,cSIG=POW,cLOGIC=H,jLOGIC=H";
  const std::string in_ng = "TYPE=Pin,IOTYPE=In,cSIG=POW,cLOGIC=H,jLOGIC=L";
  const std::string out = "TYPE=Pin,IOTYPE=Out,cSIG=POW,cLOGIC=H,jLOGIC=H";
  struct Case {
    std::string rtype;
    std::vector<std::string> pins;
    std::string status;
  } cases[] = {
      {"IC", {out}, "NON"},      {"U", {in_ok, in_ok}, "OK"}, {"IC", {in_ok, in_ng}, "NG"},
      {"U", {in_ng, out}, "NG"}, {"R", {in_ok}, "NotHit"},
  };
  // The part's Status follows its power input pins. All OK gives OK, any NG gives NG, no inputs
  // gives NON, and a part that is neither IC nor U gets NotHit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtype + " " + c.status);
    cObject& o = Part("ObjectType=Part,RTYPE=" + c.rtype, c.pins);
    _Analisys_ObSys(o);
    EXPECT_EQ(o.data->GetData(kw::Status), c.status);
  }
}

TEST_F(AnalysisObSysPartTest, OutputsOfAnIcBecomeSources) {
  cObject& o = Part("ObjectType=Part,RTYPE=U", {"TYPE=Pin,IOTYPE=Out,cSIG=POW,cLOGIC=L",
                                                "TYPE=Pin,IOTYPE=Out", "TYPE=Pin,IOTYPE=In"});
  EXPECT_TRUE(_Analisys_ObSys(o));
  // An output's jSIG and jLOGIC are copied from its cSIG and cLOGIC.
  EXPECT_EQ(o.units[0]->GetData(kw::jSIG), "POW");
  EXPECT_EQ(o.units[0]->GetData(kw::jLOGIC), "L");
  // A missing expected value is copied as "NotHit": the entries exist now.
  const auto& last = o.units[1]->entries();
  // The copied entries come last, jLOGIC before jSIG.
  ASSERT_EQ(last.size(), 5u);
  EXPECT_EQ(last[3].cat + "=" + last[3].val, "jLOGIC=NotHit");
  EXPECT_EQ(last[4].cat + "=" + last[4].val, "jSIG=NotHit");
  EXPECT_EQ(o.units[2]->GetData(kw::jSIG), "NotHit");
  // The outputs changed once; the pin ratings the copy changed do not count.
  EXPECT_FALSE(_Analisys_ObSys(o));
  // With jLOGIC now L, like cLOGIC, the output pin rates OK.
  EXPECT_EQ(o.units[0]->GetData(kw::stLOGIC), "OK");
}

TEST_F(AnalysisObSysPartTest, AnyChangedOutputCountsForTheIc) {
  cObject& o = Part("ObjectType=Part,RTYPE=IC",
                    {"TYPE=Pin,IOTYPE=Out,cSIG=POW", "TYPE=Pin,IOTYPE=Out,jSIG=NotHit"});
  // The result is true because the first output's jSIG becomes POW, even though the second
  // output's jSIG stays NotHit.
  EXPECT_TRUE(_Analisys_ObSys(o));
  cObject& quiet = Part("ObjectType=Part,RTYPE=IC", {"TYPE=Pin,IOTYPE=Out"});
  EXPECT_FALSE(_Analisys_ObSys(quiet));  // its pin rating is new, its outputs are not
  // With neither cLOGIC nor jLOGIC, the pin rates NON.
  EXPECT_EQ(quiet.units[0]->GetData(kw::stLOGIC), "NON");
}

TEST_F(AnalysisObSysPartTest, OtherPartsReportTheirPinRatings) {
  cObject& o = Part("ObjectType=Part,RTYPE=D", {"TYPE=Pin,IOTYPE=Out,cSIG=POW"});
  // A D part makes no sources, so the true result here comes from its new pin rating alone.
  EXPECT_TRUE(_Analisys_ObSys(o));
  EXPECT_EQ(o.units[0]->GetData(kw::jSIG), "NotHit");  // only ICs make sources
  EXPECT_FALSE(_Analisys_ObSys(o));
}

}  // namespace
