// The display rows of a path tree: their tree states and end icons.

#include <gtest/gtest.h>

#include <vector>

#include "netpages/display_path.h"
#include "netpages/end_icons.h"
#include "netpages/tree_states.h"
#include "tests/netpages/test_units.h"

namespace {

using S = cTreeState;

// Prefixes a file name with the two directory placeholders, as the icon files carry them.
std::string Icon(const std::string& name) { return "($DATA_DIR)($IMAGE_DIR)" + name; }

// The file names of a display row's icons, without the placeholders.
std::vector<std::string> IconNames(const cDisplayPath& path) {
  std::vector<std::string> names;
  // Drops the placeholder prefix by its length, so every file checked this way must carry it.
  for (const cDisplayUnit& u : path) names.push_back(u.file.substr(Icon("").size()));
  return names;
}

class TreeTest : public ::testing::Test {
 protected:
  // Each fixture unit has its own SymbolFile, so a different icon in a result shows that the tree
  // code replaced it.
  cUnit* Net(const std::string& key) {
    return units_.Make({{"KEY", key}, {"TYPE", "Net"}, {"SymbolFile", Icon("net.bmp")}});
  }
  cUnit* Part(const std::string& key, const std::string& rtype) {
    return units_.Make(
        {{"KEY", key}, {"TYPE", "Ref"}, {"RTYPE", rtype}, {"SymbolFile", Icon("part.bmp")}});
  }
  cUnit* Pin(const std::string& key) {
    return units_.Make({{"KEY", key}, {"TYPE", "Pin"}, {"SymbolFile", Icon("pin.bmp")}});
  }
  // Collects the rows into one path list and turns it into display rows.
  cDisplayList Display(std::initializer_list<cUnitList> rows) {
    cULList list;
    for (const cUnitList& row : rows) list.Add(row);
    return MakeImagePathList(list);
  }
  cTestUnits units_;
};

TEST_F(TreeTest, DisplayCopiesTakeTheUnitsSymbols) {
  const cDisplayList d = Display({Row({Net("N"), Part("U1", "U"), Part("Q1", "Q"),
                                       Part("IC1", "IC"), units_.Make({{"KEY", "bare"}})})});
  // Net and IC units keep their SymbolFile, and parts of RTYPE U and Q both get A_ic_yoko_40x25.
  EXPECT_EQ(d[0][0].file, Icon("net.bmp"));
  EXPECT_EQ(d[0][1].file, Icon("A_ic_yoko_40x25.bmp"));
  EXPECT_EQ(d[0][2].file, Icon("A_ic_yoko_40x25.bmp"));
  EXPECT_EQ(d[0][3].file, Icon("part.bmp"));
  // A unit with no symbol gets "NotHit" for both file and width.
  EXPECT_EQ(d[0][4].file, "NotHit");
  EXPECT_EQ(d[0][4].width, "NotHit");
}

TEST_F(TreeTest, StatesOfTheTreeShapes) {
  cUnit *n = Net("N"), *n2 = Net("N2"), *n3 = Net("N3"), *n5 = Net("N5"), *n6 = Net("N6");
  cUnit *p1 = Pin("P1"), *p2 = Pin("P2"), *p3 = Pin("P3"), *p4 = Pin("P4");
  cUnit *u1 = Part("U1", "U"), *cn = Part("CN1", "CN"), *q1 = Part("Q1", "Q");
  // A unit repeating the one above it turns kWhite with a blank icon (40, 20 or 40 in its name). A
  // net whose rows part right after it shows start, cross, straight or branch down the rows. A
  // non-Q part reached again through another pin gets start, straight and end states with _st, _kp
  // and _ed icons.
  const struct {
    const char* name;
    cDisplayList rows;
    std::vector<std::vector<S>> states;
    std::vector<std::vector<std::string>> icons;
  } cases[] = {
      {"one row keeps its icons",
       Display({Row({n, p1, u1})}),
       {{S::kNotChange, S::kNotChange, S::kNotChange}},
       {{"net.bmp", "pin.bmp", "A_ic_yoko_40x25.bmp"}}},
      {"shared start, parting after a part",
       Display({Row({n, p1, u1, p2, n2}), Row({n, p1, u1, p3, n3})}),
       {{S::kNotChange, S::kNotChange, S::kNotChange, S::kNotChange, S::kNotChange},
        {S::kWhite, S::kWhite, S::kWhite, S::kNotChange, S::kNotChange}},
       {{"net.bmp", "pin.bmp", "A_ic_yoko_40x25.bmp", "pin.bmp", "net.bmp"},
        {"A_NON_40x25.bmp", "A_NON_20x25.bmp", "A_NON_40x25.bmp", "pin.bmp", "net.bmp"}}},
      {"parting at the net, meeting one IC again",
       Display({Row({n, p1, u1, p2, n5}), Row({n, p3, u1, p4, n6})}),
       {{S::kNetSameStart, S::kNotChange, S::kRefSameStart, S::kNotChange, S::kNotChange},
        {S::kNetSameBranch, S::kNotChange, S::kRefSameEnd, S::kNotChange, S::kNotChange}},
       {{"A_net_hidari_migi_sita_40x25.bmp", "pin.bmp", "A_ic_yoko_40x25_st.bmp", "pin.bmp",
         "net.bmp"},
        {"A_net_ue_migi_40x25.bmp", "pin.bmp", "A_ic_yoko_40x25_ed.bmp", "pin.bmp", "net.bmp"}}},
      {"three rows meeting one connector",
       Display({Row({n, p1, cn}), Row({n, p2, cn}), Row({n, p3, cn})}),
       {{S::kNetSameStart, S::kNotChange, S::kRefSameStart},
        {S::kNetSameCross, S::kNotChange, S::kRefSameStraight},
        {S::kNetSameBranch, S::kNotChange, S::kRefSameEnd}},
       {{"A_net_hidari_migi_sita_40x25.bmp", "pin.bmp", "A_cn_yoko_40x25_st.bmp"},
        {"A_net_ue_migi_sita_40x25.bmp", "pin.bmp", "A_cn_yoko_40x25_kp.bmp"},
        {"A_net_ue_migi_40x25.bmp", "pin.bmp", "A_cn_yoko_40x25_ed.bmp"}}},
      {"a net line passes a repeated row; transistors stay small",
       Display({Row({n, p1, q1}), Row({n, p1, q1}), Row({n, p2, q1})}),
       {{S::kNetSameStart, S::kNotChange, S::kNotChange},
        {S::kNetSameStraight, S::kWhite, S::kWhite},
        {S::kNetSameBranch, S::kNotChange, S::kNotChange}},
       {{"A_net_hidari_migi_sita_40x25.bmp", "pin.bmp", "A_ic_yoko_40x25.bmp"},
        {"A_net_ue_sita_40x25.bmp", "A_NON_20x25.bmp", "A_NON_40x25.bmp"},
        {"A_net_ue_migi_40x25.bmp", "pin.bmp", "A_ic_yoko_40x25.bmp"}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, so each list is copied before SetTreeStatus changes it in place.
    cDisplayList rows = c.rows;
    SetTreeStatus(rows);
    // The ASSERT ends the test here, before rows and expectations of different lengths are indexed
    // together.
    ASSERT_EQ(rows.size(), c.states.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(r);
      std::vector<S> states;
      for (const cDisplayUnit& u : rows[r]) states.push_back(u.state);
      EXPECT_EQ(states, c.states[r]);
      EXPECT_EQ(IconNames(rows[r]), c.icons[r]);
    }
  }
}

// Each case checks the icon and width that SetEndImages2 leaves on the unit at `at` of a one-row
// list.
TEST_F(TreeTest, EndIcons) {
  // Pins that differ only in IOTYPE.
  auto pin = [&](const std::string& iotype) {
    return units_.Make({{"KEY", "P" + iotype}, {"TYPE", "Pin"}, {"IOTYPE", iotype}});
  };
  // A net at a path's end, described by PATHEND_TYPE and jLOGIC, with width 40 and its own icon.
  auto end_net = [&](const std::string& end, const std::string& logic) {
    return units_.Make({{"KEY", "E"},
                        {"TYPE", "Net"},
                        {"PATHEND_TYPE", end},
                        {"jLOGIC", logic},
                        {"SymbolWidth", "40"},
                        {"SymbolFile", Icon("net.bmp")}});
  };
  // A part with IMP "0", which the open cases rely on.
  auto open = [&](const std::string& rtype) {
    return units_.Make({{"KEY", "X"}, {"TYPE", "Ref"}, {"RTYPE", rtype}, {"IMP", "0"}});
  };
  cUnit *n = Net("N"), *in = pin("In"), *out = pin("Out");
  // With a part after it, an input pin gets A_tansi_yoko_migi and an output pin
  // A_tansi_yoko_hidari, and the width stays. End nets are checked in order: ET_Passed, then
  // jLOGIC H for power, then L for ground, then ET_NonConnect at width 60. Open R, C or L in the
  // middle of a five-unit row get open icons, and IC gets none.
  const struct {
    const char* name;
    cUnitList row;
    size_t at;
    std::string icon, width;
  } cases[] = {
      {"net and one pin: nothing", Row({n, in}), 1, "NotHit", "NotHit"},
      {"input pin before the end", Row({n, in, Part("U1", "IC")}), 1,
       Icon("A_tansi_yoko_migi_20x25.bmp"), "NotHit"},
      {"output pin before the end", Row({n, out, Part("U1", "IC")}), 1,
       Icon("A_tansi_yoko_hidari_20x25.bmp"), "NotHit"},
      {"a row not starting at a net needs four units", Row({Part("U1", "IC"), out, n}), 1, "NotHit",
       "NotHit"},
      {"passed comes before power", Row({n, out, end_net("ET_Passed", "H")}), 2,
       Icon("A_Passed_60x25.bmp"), "60"},
      {"power", Row({n, out, end_net("", "H")}), 2, Icon("A_pow_yoko_migi_60x25.bmp"), "60"},
      {"ground before not connected", Row({n, out, end_net("ET_NonConnect", "L")}), 2,
       Icon("A_gnd_yoko_migi_60x25.bmp"), "60"},
      {"not connected is 60 wide", Row({n, out, end_net("ET_NonConnect", "")}), 2,
       Icon("A_net_NC_40x25.bmp"), "60"},
      {"no rule keeps icon and width", Row({n, out, end_net("ET_RType", "")}), 2, Icon("net.bmp"),
       "40"},
      {"open resistor", Row({n, in, open("R"), in, n}), 2, Icon("A_res_yoko_40x25_open.bmp"),
       "NotHit"},
      {"open capacitor", Row({n, in, open("C"), in, n}), 2, Icon("A_cap_yoko_40x25_open.bmp"),
       "NotHit"},
      {"open inductor", Row({n, in, open("L"), in, n}), 2, Icon("A_ind_yoko_40x25_open.bmp"),
       "NotHit"},
      {"open IC: no icon", Row({n, in, open("IC"), in, n}), 2, "NotHit", "NotHit"},
      {"three units: no open icon", Row({open("R"), in, n}), 0, "NotHit", "NotHit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cULList rows;
    rows.Add(c.row);
    // Each case builds a fresh display list, so its edits do not carry into the next case.
    cDisplayList d = MakeImagePathList(rows);
    d[0][c.at].state = S::kWhite;  // end icons do not look at the state
    SetEndImages2(d);
    EXPECT_EQ(d[0][c.at].file, c.icon);
    EXPECT_EQ(d[0][c.at].width, c.width);
    EXPECT_EQ(d[0][c.at].state, S::kWhite);
  }
}

}  // namespace
