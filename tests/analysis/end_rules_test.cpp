/*
 * Tests ApplyEndRules with a table of paths built from unit texts, each checked against a search
 * condition. For every case the test checks whether the path ends, whether it is recorded, the
 * PATHEND_TYPE written on each unit, and the exact text written to the error stream. A condition
 * names the part types that end, the signals that end a net, a resistor threshold and, optionally,
 * pin types.
 */
#include "analysis/end_rules.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "tests/analysis/unit_text.h"

namespace {

// Conditions of the search modes: types that end, signal list, resistor
// threshold, pin types.
const char kCondAll[] = "RTYPE=X Q IC CN Z D U ,SIG=POW ,VALUE=";
// Every list entry must end with a blank to match, and "SIG= " lists the empty signal. So a net
// whose jSIG is empty ends, while one without jSIG or with POW does not. U1K ends at resistances
// of 1K or more.
const char kCondGnd[] = "RTYPE=X Q IC CN Z D U ,SIG= ,VALUE=U1K";
const char kCondPow[] = "RTYPE=X Q IC CN Z D U ,SIG=POW ,VALUE=U1K";
// L1K ends below 1K: 999 ends, 1K does not.
const char kCondLow[] = "RTYPE=X Q IC CN Z D U ,SIG=POW ,VALUE=L1K";
// Entering a part from an Out or IO pin ends the path with ET_IOType.
const char kCondIn[] = "RTYPE=X Q IC CN Z D U ,SIG=POW ,VALUE=,IOTYPE=Out IO ";

// Units of the paths below.
const char kStart[] = "TYPE=Ref,KEY=U1,RTYPE=U";
const char kPin[] = "TYPE=Pin,KEY=U1.1";
const char kNet[] = "TYPE=Net,KEY=N1";

// err is the exact error text the rules must write, and it is empty when they write none.
struct Case {
  std::string name;
  std::vector<std::string> units;  // the path, first to last
  std::string cond;
  // ends says the path stops here, and record says it is kept as a found path; the turn-back and
  // NotTerm cases end without recording.
  bool ends, record;
  std::vector<std::string> pathend;  // "PATHEND_TYPE" of each unit afterwards
  std::string err = "";
};

// A path of units made from `texts`; a text "#i" stands for the i-th unit
// again.
class EndRulesTest : public ::testing::Test {
 protected:
  // Each text must be non-empty, and "#i" needs i below the number of units already in the path.
  cUnitList MakePath(const std::vector<std::string>& texts) {
    cUnitList path;
    for (const std::string& text : texts) {
      if (text[0] == '#') {
        path.Add(path[std::stoul(text.substr(1))]);
        continue;
      }
      // units_ is a deque, so emplace_back keeps the addresses the path already holds valid.
      SetEntries(units_.emplace_back(), text);
      path.Add(&units_.back());
    }
    return path;
  }
  std::deque<cUnit> units_;
};

TEST_F(EndRulesTest, RulesByUnitShapeAndCondition) {
  const std::string ic = "TYPE=Ref,KEY=U2,RTYPE=IC";
  const std::string r2 = "TYPE=Ref,KEY=R1,RTYPE=R,PinCount=2";
  // n is the PATHEND_TYPE expected on every unit the rules leave unmarked.
  const std::string n = "NotHit";
  // part, pin, net, pin of a two-pin part, the part, its other pin `p`, net
  auto seven = [&](const std::string& p, const std::string& net = kNet) {
    // The unit under test is at index 5, the two-pin part's other pin, and a net follows it.
    return std::vector<std::string>{kStart, kPin, kNet, "TYPE=Pin,KEY=R1.1", r2, p, net};
  };
  // Cases append "1K", "999", "4.7K" or "1M". Left as it is, the empty value makes the rules write
  // the conversion error and not end.
  const std::string r_pin = "TYPE=Pin,KEY=R1.2,RTYPE=R,VALUE=";
  // Reasons land on the last unit, on the pin at index 5 for the pin rules, and on the start part
  // for a turn back, which is the same unit at indexes 0 and 2. Later rules replace earlier
  // reasons: a pin count above two replaces ET_RType, a capacitor pin replaces an open pin, and a
  // net's ET_Passed replaces ET_SigType and ET_NonConnect.
  const Case cases[] = {
      {"part of an ending type",
       {kStart, kPin, kNet, "TYPE=Pin", ic},
       kCondAll,
       true,
       true,
       {n, n, n, n, "ET_RType"}},
      {"pin count above two replaces the type's reason",
       {kStart, kPin, kNet, "TYPE=Pin", ic + ",PinCount=14"},
       kCondAll,
       true,
       true,
       {n, n, n, n, "ET_Pins2Over"}},
      {"two-pin part passes",
       {kStart, kPin, kNet, "TYPE=Pin", r2},
       kCondAll,
       false,
       false,
       {n, n, n, n, n}},
      {"three-pin part of another type",
       {kStart, kPin, kNet, "TYPE=Pin", "TYPE=Ref,RTYPE=R,PinCount=3"},
       kCondAll,
       true,
       true,
       {n, n, n, n, "ET_Pins2Over"}},
      {"NotTerm ends without recording",
       {kStart, kPin, kNet, "TYPE=Pin", ic + ",TermEach=NotTerm"},
       kCondAll,
       true,
       false,
       {n, n, n, n, "ET_RType"}},
      {"NotTerm alone ends nothing",
       {kStart, kPin, kNet, "TYPE=Pin", r2 + ",TermEach=NotTerm"},
       kCondAll,
       false,
       false,
       {n, n, n, n, n}},
      {"part passed already",
       {kStart, kPin, kNet, "TYPE=Pin", r2 + ",Passed=True"},
       kCondAll,
       true,
       true,
       {n, n, n, n, n}},
      {"turning back into the start part",
       {kStart + std::string(",PinCount=8"), kPin, "#0"},
       kCondAll,
       true,
       false,
       {"ET_Pins2Over", n, "ET_Pins2Over"}},
      {"net of a listed signal",
       {kStart, kPin, "TYPE=Net,jSIG=POW"},
       kCondAll,
       true,
       true,
       {n, n, "ET_SigType"}},
      {"a list without its blank lists nothing",
       {kStart, kPin, "TYPE=Net,jSIG=POW"},
       "RTYPE=X ,SIG=POW,VALUE=",
       false,
       false,
       {n, n, n}},
      {"empty signal in mode GND",
       {kStart, kPin, "TYPE=Net,jSIG="},
       kCondGnd,
       true,
       true,
       {n, n, "ET_SigType"}},
      {"no signal in mode GND", {kStart, kPin, "TYPE=Net"}, kCondGnd, false, false, {n, n, n}},
      {"power in mode GND", {kStart, kPin, "TYPE=Net,jSIG=POW"}, kCondGnd, false, false, {n, n, n}},
      {"net without connection",
       {kStart, kPin, "TYPE=Net,R_TERMS=NonConnect"},
       kCondAll,
       true,
       true,
       {n, n, "ET_NonConnect"}},
      {"net passed already",
       {kStart, kPin, "TYPE=Net,Passed=True"},
       kCondAll,
       true,
       true,
       {n, n, "ET_Passed"}},
      {"later net rules replace earlier reasons",
       {kStart, kPin, "TYPE=Net,jSIG=POW,R_TERMS=NonConnect,Passed=True"},
       kCondAll,
       true,
       true,
       {n, n, "ET_Passed"}},
      {"net whose key is NULL",
       {kStart, kPin, "TYPE=Net,KEY=NULL"},
       kCondAll,
       true,
       true,
       {n, n, n}},
      {"pin whose key is NULL",
       {kStart, kPin, "TYPE=Pin,KEY=NULL"},
       kCondAll,
       false,
       false,
       {n, n, n}},
      {"open start pin ends nothing",
       {kStart, "TYPE=Pin,IMP=0", kNet},
       kCondAll,
       false,
       false,
       {n, n, n}},
      {"capacitor start pin ends nothing",
       {kStart, "TYPE=Pin,RTYPE=C", kNet},
       kCondAll,
       false,
       false,
       {n, n, n}},
      {"open pin further on",
       seven("TYPE=Pin,IMP=0"),
       kCondAll,
       true,
       true,
       {n, n, n, n, n, "ET_ImpOpen", n}},
      {"capacitor pin further on",
       seven("TYPE=Pin,RTYPE=C"),
       kCondAll,
       true,
       true,
       {n, n, n, n, n, "ET_RTypeC", n}},
      {"capacitor reason replaces open pin",
       seven("TYPE=Pin,IMP=0,RTYPE=C"),
       kCondAll,
       true,
       true,
       {n, n, n, n, n, "ET_RTypeC", n}},
      {"resistor at the threshold",
       seven(r_pin + "1K"),
       kCondPow,
       true,
       true,
       {n, n, n, n, n, "ET_RegUpOverVal", n}},
      {"resistor below the threshold",
       seven(r_pin + "999"),
       kCondPow,
       false,
       false,
       {n, n, n, n, n, n, n}},
      {"resistor above the threshold",
       seven(r_pin + "4.7K"),
       kCondPow,
       true,
       true,
       {n, n, n, n, n, "ET_RegUpOverVal", n}},
      {"resistor of mega ohms",
       seven(r_pin + "1M"),
       kCondGnd,
       true,
       true,
       {n, n, n, n, n, "ET_RegUpOverVal", n}},
      {"resistor rule off", seven(r_pin + "1M"), kCondAll, false, false, {n, n, n, n, n, n, n}},
      {"resistor without a value",
       seven("TYPE=Pin,RTYPE=R"),
       kCondPow,
       false,
       false,
       {n, n, n, n, n, n, n}},
      {"resistor with an empty value",
       seven(r_pin),
       kCondPow,
       false,
       false,
       {n, n, n, n, n, n, n},
       "Error: [Org2NumStrFromLeft(string* org, string* right)] *** error  異常発生\n"},
      {"resistor below a lower threshold",
       seven(r_pin + "999"),
       kCondLow,
       true,
       true,
       {n, n, n, n, n, "ET_RegDownUnderVal", n}},
      {"resistor at a lower threshold",
       seven(r_pin + "1K"),
       kCondLow,
       false,
       false,
       {n, n, n, n, n, n, n}},
      {"resistor rule of another direction",
       seven(r_pin + "1M"),
       "RTYPE=X ,SIG=POW ,VALUE=X1K",
       false,
       false,
       {n, n, n, n, n, n, n}},
      {"net after a resistor of another kind of end",
       seven(r_pin + "1M", "TYPE=Net,KEY=N2,jSIG=POW"),
       kCondPow,
       true,
       true,
       {n, n, n, n, n, "ET_RegUpOverVal", "ET_SigType"}},
      {"part entered from a listed pin type",
       {kStart, kPin, kNet, "TYPE=Pin,IOTYPE=Out", "TYPE=Ref,RTYPE=R"},
       kCondIn,
       true,
       true,
       {n, n, n, n, "ET_IOType"}},
      {"part entered from another pin type",
       {kStart, kPin, kNet, "TYPE=Pin,IOTYPE=In", "TYPE=Ref,RTYPE=R"},
       kCondIn,
       false,
       false,
       {n, n, n, n, n}},
      {"part entered from a pin without type",
       {kStart, kPin, kNet, "TYPE=Pin", "TYPE=Ref,RTYPE=R"},
       kCondIn,
       false,
       false,
       {n, n, n, n, n}},
      {"pin types without a condition list",
       {kStart, kPin, kNet, "TYPE=Pin,IOTYPE=Out", "TYPE=Ref,RTYPE=R"},
       kCondAll,
       false,
       false,
       {n, n, n, n, n}},
      {"a pin ends nothing",
       {kStart, kPin, kNet, "TYPE=Pin,Passed=True"},
       kCondAll,
       false,
       false,
       {n, n, n, n}},
      {"a path of one unit", {"TYPE=Net,jSIG=POW"}, kCondAll, true, true, {"ET_SigType"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing drops the previous case's units before this case builds its own path.
    units_.clear();
    cUnit cond;
    // The condition is itself a unit of CAT=VAL entries: RTYPE, SIG, VALUE and, in one mode,
    // IOTYPE.
    SetEntries(cond, c.cond);
    const cUnitList path = MakePath(c.units);
    std::ostringstream err;
    // The start pin at index 1 is exempt from the open and capacitor pin rules. A part already
    // passed ends and is recorded without a reason. A net whose key is NULL ends the same way, but
    // a pin whose key is NULL does not end.
    const cPathEnd end = ApplyEndRules(path, cond, err);
    EXPECT_EQ(end.ends, c.ends);
    EXPECT_EQ(end.record, c.record);
    // ASSERT is used because the loop below indexes both lists by path position.
    ASSERT_EQ(path.size(), c.pathend.size());
    for (size_t i = 0; i < path.size(); ++i) {
      EXPECT_EQ(path[i]->GetData(kw::PATHEND_TYPE), c.pathend[i]) << "unit " << i;
    }
    // Only the empty-value resistor case expects error text, and every other case must write none.
    EXPECT_EQ(err.str(), c.err);
  }
}

}  // namespace
