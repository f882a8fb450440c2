#include "analysis/path_info.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "tests/analysis/unit_text.h"

namespace {

const char kSource[] = "TYPE=Pin,IOTYPE=Out,jSIG=POW,jLOGIC=L,jVOLT=0";

class PathInfoTest : public ::testing::Test {
 protected:
  cUnitList Path(const std::vector<std::string>& texts) {
    cUnitList path;
    for (const std::string& text : texts) {
      SetEntries(units_.emplace_back(), text);
      path.Add(&units_.back());
    }
    return path;
  }
  // "w" for each unit holding the source's level (the source itself too),
  // "-" for each other.
  static std::string Written(const cUnitList& path) {
    std::string out;
    for (const cUnit* u : path) out += u->GetData(kw::jLOGIC) == "L" ? "w" : "-";
    return out;
  }
  std::deque<cUnit> units_;
};

TEST_F(PathInfoTest, TheTailPinIsTheLastWrittenOnAPathThatEndsAtANet) {
  const std::string pin = "TYPE=Pin", net = "TYPE=Net", part = "TYPE=Ref";
  struct Case {
    std::vector<std::string> path;
    std::string written;
  } cases[] = {
      // part, start pin, net, pin, part, pin, net: the entering pin is the tail
      {{part, kSource, net, pin, part, pin, net}, "-www---"},
      // its entering pin found already: the walk goes on to the end
      {{part, kSource, net, pin + ",jSIG=SIG", part, pin, net}, "-ww--ww"},
      // four places before the end net (a pin between)
      {{part, kSource, net, pin, part, pin, pin, net}, "-www----"},
      // a path that ends at a part is written along its length
      {{part, kSource, net, pin, part, pin, net, pin, part}, "-www-www-"},
      {{part, kSource, net, pin}, "-www"},
      {{part, kSource, net}, "-ww"},
      // a net whose "jSIG" holds the text "NotHit" reads as unwritten, an
      // empty one as found
      {{part, kSource, net + ",jSIG=NotHit", pin, part}, "-www-"},
      {{part, kSource, net + ",jSIG=", pin, part}, "-w-w-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    units_.clear();
    const cUnitList path = Path(c.path);
    cPrjCtrl::_Assign_PathInfo2Path(path);
    EXPECT_EQ(Written(path), c.written);
  }
}

TEST_F(PathInfoTest, OnlyOutputsSpreadAndAMissingValueSpreadsAsNotHit) {
  const cUnitList input = Path({"TYPE=Ref", "TYPE=Pin,IOTYPE=In,jSIG=POW,jLOGIC=L", "TYPE=Net"});
  cPrjCtrl::_Assign_PathInfo2Path(input);
  EXPECT_EQ(input[2]->count(), 1);

  const cUnitList path = Path({"TYPE=Ref", "TYPE=Pin,IOTYPE=Out,jSIG=POW", "TYPE=Net,KEY=N"});
  cPrjCtrl::_Assign_PathInfo2Path(path);
  std::string entries;
  for (const cInfo& info : path[2]->entries()) entries += info.cat + "=" + info.val + ";";
  EXPECT_EQ(entries, "TYPE=Net;KEY=N;jSIG=POW;jLOGIC=NotHit;jVOLT=NotHit;");
}

TEST_F(PathInfoTest, TheFirstPathOfASearchThroughAUnitDecidesItsValues) {
  const cUnitList first = Path({"TYPE=Ref", kSource, "TYPE=Net"});
  cUnitList second = Path({"TYPE=Ref", "TYPE=Pin,IOTYPE=Out,jSIG=POW,jLOGIC=H"});
  second.Add(first[2]);
  cULList paths;
  paths.Add(first);
  paths.Add(second);
  cPrjCtrl::_Assign_PathInfo2Object(paths);
  EXPECT_EQ(first[2]->GetData(kw::jLOGIC), "L");
}

}  // namespace
