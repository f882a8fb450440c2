// The pieces of a net page: the tree drawing, the property tables, the
// terminal icons, the links and the side menu.

#include <gtest/gtest.h>

#include "netpages/html_builders.h"
#include "netpages/html_escape.h"
#include "netpages/path_terms.h"
#include "netpages/property_table.h"
#include "netpages/side_menu.h"
#include "netpages/tree_drawing.h"
#include "tests/netpages/test_units.h"

namespace {

// Builds a display unit with the given type, width and file. Key is "K", model "M" and imp "1",
// while pin, ref, rtype and linked hold "NotHit", so each case sets only the fields it checks.
cDisplayUnit Unit(std::string_view type, std::string_view width, std::string file) {
  cDisplayUnit u;
  u.type = type;
  u.width = width;
  u.file = std::move(file);
  u.key = "K";
  u.model = "M";
  u.imp = "1";
  u.pin = "NotHit";
  u.ref = "NotHit";
  u.rtype = "NotHit";
  u.linked = "NotHit";
  return u;
}

// Expected markup of one icon: a div at `left` pixels and six pixels up, holding a link with the
// title and image. The href defaults to "NotHit", the value Unit leaves in linked.
std::string Icon(long long left, const std::string& title, const std::string& img,
                 const std::string& href = "NotHit") {
  return "<div style=\"position:absolute; left:" + std::to_string(left) +
         "px; top:-6px; \"><A Href=\"" + href + "\" Title=\"" + title + "\"><img src = \"" + img +
         "\"></A></div>\n";
}

// Expected empty div at top 0. In the row below it follows only the net icon and the blank pin
// icon.
std::string EmptyBox(long long left) {
  return "<div style=\"position:absolute; left:" + std::to_string(left) +
         "px; top:0px; \"></div>\n";
}

TEST(TreeDrawingTest, RowsPlaceIconsAndLabels) {
  // In the output, ($DATA_DIR)($IMAGE_DIR) in the file becomes IMAGES\, and ($DATA_DIR) is dropped
  // from the link, leaving href page.html.
  cDisplayUnit net = Unit("Net", "40", "($DATA_DIR)($IMAGE_DIR)n.bmp");
  net.linked = "($DATA_DIR)page.html";
  // Width 20 puts the next unit at 40 + 20 = 60. The pin text sits at 40 + 2 = 42 with its <
  // escaped.
  cDisplayUnit pin = Unit("Pin", "20", "p.bmp");
  pin.pin = "A<1";
  // imp "0" adds " [OPEN]" to the title after the escaped model, plus an [OPEN] label at 60 + 40 +
  // 3 = 103. The ref label sits at 60 + 6 = 66 and, for rtype R, nine pixels up.
  cDisplayUnit res = Unit("Ref", "40", "r.bmp");
  res.rtype = "R";
  res.ref = "R1";
  res.imp = "0";
  res.model = "1k \"5%\"";
  // A width that is not a number advances by nothing, so the next unit also starts at 100. This
  // IC's ref label lands at 100 + 6 = 106, at top 0.
  cDisplayUnit ic = Unit("Ref", "wide", "i.bmp");
  ic.rtype = "IC";
  ic.ref = "U1";
  // For this blank pin icon the pin text "7" is not drawn, while ($IMAGE_DIR) in linked stays as
  // written in the href.
  cDisplayUnit blank = Unit("Pin", "20", "($DATA_DIR)($IMAGE_DIR)A_NON_20x25.bmp");
  blank.pin = "7";
  blank.linked = "($IMAGE_DIR)x";
  const std::string row =
      Icon(0, "K|M", "IMAGES\\n.bmp", "page.html") + EmptyBox(0) + Icon(40, "K|M", "p.bmp") +
      "<div class=\"TREE_PIN\" style=\"position:absolute; left:42px; top:-6px; \">A&lt;1</div>\n" +
      Icon(60, "K|1k &quot;5%&quot; [OPEN]", "r.bmp") +
      "<div class=\"TREE_PIN\" style=\"position:absolute; left:103px; top:0px; \">[OPEN]</div>\n"
      "<div class=\"TREE_REF\" style=\"position:absolute; left:66px; top:-9px; \">R1</div>\n" +
      Icon(100, "K|M", "i.bmp") +
      "<div class=\"TREE_REF\" style=\"position:absolute; left:106px; top:0px; \">U1</div>\n" +
      Icon(100, "K|M", "IMAGES\\A_NON_20x25.bmp", "($IMAGE_DIR)x") + EmptyBox(100);
  // The second, empty row still gets its own relative div with nothing inside, and the drawing
  // ends with <br>.
  const cDisplayList list{{net, pin, res, ic, blank}, {}};
  EXPECT_EQ(PStr_SimplePath(list), "<div style=\"position:relative; height:25;\">\n" + row +
                                       "</div>\n<div style=\"position:relative; height:25;\">\n"
                                       "</div>\n<br>\n");
  // With no rows, only the closing <br> is left.
  EXPECT_EQ(PStr_SimplePath({}), "<br>\n");
}

// The unit is placed at the current x before its width is added, and x is a long long.
TEST(TreeDrawingTest, WideRowsDoNotOverflow) {
  const cDisplayUnit u = Unit("Net", "2147483647", "n.bmp");
  long long x = 0;
  // The first call places the unit at 0 and moves x to 2147483647.
  ULStr_SimpleSymbolHTML(u, &x, 0);
  const std::string second = ULStr_SimpleSymbolHTML(u, &x, 0);
  // The total passes the int range, so it only comes out right because x holds 64 bits. The second
  // unit is drawn at the position reached before its own width.
  EXPECT_EQ(x, 2 * 2147483647LL);
  EXPECT_NE(second.find("left:2147483647px"), std::string::npos);
}

TEST(PropertyTableTest, CellClassesOfJudgements) {
  const struct {
    std::string cat, val, cell;
  } cases[] = {
      {"Status", "OK", "<td class=\"OK\">OK"},
      {"Status", "Act", "<td class=\"OK\">Act"},
      {"R_JUDGE", "NotHit", "<td class=\"NON\">NotHit"},
      {"Status", "NG Output Duplicate", "<td class=\"NG\">NG Output Duplicate"},
      {"Status", "NotAct", "<td class=\"NG\">NotAct"},
      {"Status", "Warning", "<td class = \"Warning\">Warning"},
      {"Status", "", "<td class=\"NON\">"},
      {"Status", "End", "<td class=\"NON\">End"},
      {"Value", "NG", "<td class=\"NORM\">NG"},
      {"Status", "<b>NG</b>", "<td class=\"NG\">&lt;b&gt;NG&lt;/b&gt;"},
  };
  cTestUnits units;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cat + "=" + c.val);
    // Each case gets a fresh unit holding just one entry.
    const cUnit* u = units.Make({{c.cat, c.val}});
    // With a selection list, a Status or R_JUDGE value picks the cell class. OK and Act give OK;
    // texts containing NG, and NotAct, give NG; Warning keeps its own spacing; NotHit, empty and
    // End give NON; Value gives NORM even for "NG". The class is read from the raw text, while the
    // shown text is escaped.
    EXPECT_EQ(MakeRowsAll(*u, "Status R_JUDGE Value "),
              "<br><tr><th>" + c.cat + "</th>" + c.cell + "</td></tr>\n");
    // An empty selection still prints the entry, always with class NORM and the value escaped.
    EXPECT_EQ(MakeRowsAll(*u, ""), "<br><tr><th>" + c.cat + "</th><td class=\"NORM\">" +
                                       HtmlEscape(c.val) + "</td></tr>\n");
  }
}

// Rows come out in the unit's entry order, not in the order of the selection text.
TEST(PropertyTableTest, SelectsEntriesByTextSearchInEntryOrder) {
  cTestUnits units;
  const cUnit* u = units.Make(
      {{"POW", "1"}, {"KEY", "N"}, {"Status", "OK"}, {"stPOW", "2"}, {"", "e"}, {"Other", "3"}});
  // An entry is shown when its category occurs anywhere in the selection text, and each entry at
  // most once. POW matches inside stPOWLOGIC and the empty category matches too, while KEY and
  // Other do not occur.
  EXPECT_EQ(MakeRowsAll(*u, "Status stPOWLOGIC Status "),
            "<br><tr><th>POW</th><td class=\"NORM\">1</td></tr>\n"
            "<tr><th>Status</th><td class=\"OK\">OK</td></tr>\n"
            "<tr><th>stPOW</th><td class=\"NORM\">2</td></tr>\n"
            "<tr><th></th><td class=\"NORM\">e</td></tr>\n");
  const std::string header =
      "<br><table border=\"1\" cellspacing=\"0\" cellpadding=\"5\" bordercolor=\"#333333\">"
      "<tr style=\"background:#ccccff\"><th>Category</th><th>Name</th></tr>\n";
  // A unit with no entries gives the bracketed title, the header and the closing, with no rows
  // between.
  EXPECT_EQ(cTable::MakeTableDevice(*units.Make({}), "結果", "KEY "),
            "<h3>【 結果 】</h3>" + header + "<br></table>");
  // An empty title gives only <br>.
  EXPECT_EQ(cTable::MakeTableTitle(""), "<br>");
}

TEST(PathTermsTest, IconsPerDescription) {
  const std::string pd =
      "<A Href=\"P&amp;1.html\" Title=\"K&lt;1\"><img src = "
      "\"($DATA_DIR)($IMAGE_DIR)pd.bmp\"></A>";
  const struct {
    std::string terms, text;
  } cases[] = {
      {"PD", pd},
      {"PD PU", pd + "<A Href=\"P&amp;1.html\" Title=\"K&lt;1\"><img src = "
                     "\"($DATA_DIR)($IMAGE_DIR)pu.bmp\"></A>"},
      {"xPUxPDx", pd},
      {"foo  <bar>", "foo  &lt;bar&gt; "},
      {"", " "},
  };
  cTestUnits units;
  // "PD PU" gives both icons in order, but "xPUxPDx" gives only the PD one. Other text comes back
  // escaped with its blanks kept and one more added, so an empty value gives a single blank.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terms);
    // Linked holds & and KEY holds <, so every icon shows the escaping in its href and title.
    cUnit* pin =
        units.Make({{"TYPE", "Pin"}, {"KEY", "K<1"}, {"Linked", "P&1.html"}, {"R_TERMS", c.terms}});
    // SetPathTerms writes its result into the unit's PATH_TERMS entry.
    SetPathTerms(*pin);
    EXPECT_EQ(pin->GetData("PATH_TERMS"), c.text);
  }
  const struct {
    std::string description, icon;
  } rules[] = {
      {"DirectH", "DirectH.bmp"},
      {"DirectL", "DirectL.bmp"},
      {"PATHCAP", "pathcap.bmp"},
      {"NonConnect", "NonConnect.bmp"},
      {"i-IC", "IC_i.bmp"},
      {"io-IC", "IC_io.bmp"},
      {"o-IC", "IC_o.bmp"},
      {"R-IC", "IC_x.bmp"},
      {"x-D1", "D_x.bmp"},
      {"-Q", "Q_x.bmp"},
      {"-U", "U_x.bmp"},
      {"-CN", "CN_x.bmp"},
      {"OPEN", "OPEN.bmp"},
      {"IC", ""},
      {"open", ""},
  };
  // Matching is case sensitive: "open" gets no icon while "OPEN" does. A bare "IC" gets none,
  // while prefixed forms such as "R-IC" do.
  for (const auto& r : rules) {
    SCOPED_TRACE(r.description);
    EXPECT_EQ(TermIconFile(r.description), r.icon);
  }
}

TEST(PathTermsTest, OnlyPinsGetTerms) {
  cTestUnits units;
  cUnit* pin = units.Make({{"TYPE", "Pin"}});
  cUnit* part = units.Make({{"TYPE", "Ref"}, {"R_TERMS", "PD"}});
  cUnit* bare = units.Make({{"KEY", "x"}});
  // SetPathTerms applied to a whole row changes only the pins.
  SetPathTerms(Row({pin, part, bare}));
  // A pin without R_TERMS gets "NotHit" followed by a blank.
  EXPECT_EQ(pin->GetData("PATH_TERMS"), "NotHit ");
  // The part keeps its two entries even though it has R_TERMS, and the unit without a type keeps
  // its one.
  EXPECT_EQ(part->count(), 2);
  EXPECT_EQ(bare->count(), 1);
}

TEST(SideMenuTest, LinksEveryPartButResistorsCapacitorsAndInductors) {
  cTestUnits units;
  // Ref units are listed in row order, except those with RTYPE R, C or L; the net is left out.
  const cUnitList list = Row({
      units.Make({{"TYPE", "Ref"},
                  {"RTYPE", "IC"},
                  {"KEY", "B.U1"},
                  {"Linked", "($DATA_DIR)EachDevice_B.U1.html"}}),
      units.Make({{"TYPE", "Ref"}, {"RTYPE", "R"}, {"KEY", "B.R1"}}),
      units.Make({{"TYPE", "Ref"}, {"RTYPE", "C"}, {"KEY", "B.C1"}}),
      units.Make({{"TYPE", "Ref"}, {"RTYPE", "L"}, {"KEY", "B.L1"}}),
      units.Make({{"TYPE", "Ref"}, {"KEY", "B.<X> 1"}, {"Linked", "a b.html"}}),
      units.Make({{"TYPE", "Ref"}, {"RTYPE", "Q"}, {"KEY", "B.Q1"}}),
      units.Make({{"TYPE", "Ref"}, {"KEY", "B.X"}, {"Linked", "javascript:alert(1)"}}),
      units.Make({{"TYPE", "Net"}, {"KEY", "B.N"}}),
  });
  // U1's link loses ($DATA_DIR), and each key is escaped in both title and text. A part without
  // Linked shows "NotHit", and the javascript: target becomes "#".
  EXPECT_EQ(OStr_SideMenu(list),
            "<br>\n<h3>Top</h3>\n<br>\n<A Href=\"..\\Result.html\" Title=\"\">ResultTop</A>"
            "<br>\n<br>\n<h3>各オブジェクト</h3>\n<br>\n<A Href=\"ResultAllDeviceTop.html\" "
            "Title=\"\">DeviceTop</A><br>\n"
            "<A Href=\"EachDevice_B.U1.html\" Title=\"B.U1\">B.U1</A><br>\n"
            "<A Href=\"a b.html\" Title=\"B.&lt;X&gt; 1\">B.&lt;X&gt; 1</A><br>\n"
            "<A Href=\"NotHit\" Title=\"B.Q1\">B.Q1</A><br>\n"
            "<A Href=\"#\" Title=\"B.X\">B.X</A><br>\n<br>\n");
  // With no units, the device section still has its heading and the DeviceTop link.
  EXPECT_EQ(OStr_SideDeviceList(cUnitList()),
            "<h3>各オブジェクト</h3>\n<br>\n<A Href=\"ResultAllDeviceTop.html\" "
            "Title=\"\">DeviceTop</A><br>\n<br>\n");
}

TEST(DocumentTest, HeadDeclaresUtf8AndTitleIsEscaped) {
  // The title is escaped in both <title> and <h1>, while the body text goes in as given.
  EXPECT_EQ(PStr_Header("BODY", "B.<N>"),
            "<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" type=\"text/css\" "
            "href=\"style1.css\" ><!-- a:hover { color:#ff0000; position:relative; top:2; "
            "left:2; } --></style></head>\n<title>B.&lt;N&gt;</title>\n<body>\n<div id = "
            "\"wrap\">\n<div id=\"header\"><h1>B.&lt;N&gt;</h1></div><br>\nBODY<div "
            "id=\"footer\">Quillmark net pages</div>\n</div>\n</body>\n</html>\n");
  // The inner wrapper also inserts its text unescaped, ahead of the clear div and rule.
  EXPECT_EQ(HTML_InnerHeader("X"),
            "<div id = \"inner\">\nX<div class=\"clear\">\n<hr/>\n</div>\n</div>\n");
}

}  // namespace
