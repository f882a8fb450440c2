/*
 * Assembles one net page into a caller's buffer and makes the column configuration strings stored
 * on each net. cNetPageMaker builds the side menu once and indexes the paths by key when it is
 * made. Each AppendPage call then writes the document start, the main column with its tables and
 * path tree, the shared side block and the closing texts, in that order, so the nested div blocks
 * close in the right order.
 */
#include "netpages/net_page.h"

#include "common/keywords.h"
#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_list.h"
#include "netpages/end_icons.h"
#include "netpages/html_builders.h"
#include "netpages/path_sort.h"
#include "netpages/property_table.h"
#include "netpages/side_menu.h"
#include "netpages/tree_drawing.h"
#include "netpages/tree_states.h"

namespace {

// The key is held as a reference to the keyword string, so it is not copied.
struct cPinColumn {
  const std::string& key;
  std::string_view caption;
};

}  // namespace

std::string Make_CF_OB_STATUS() {
  // Each name is followed by a blank, the last one included.
  return kw::PowStatus + " " + kw::Status + " " + kw::stPOWLOGIC + " ";
}

std::string Make_CF_OB_DETAIL() {
  std::string text;
  for (const std::string* key :
       {&kw::KEY, &kw::MODEL, &kw::VALUE, &kw::MODEL, &kw::MAKER, &kw::IMP, &kw::TAIATU,
        &kw::PACKAGE, &kw::LIBFILE, &kw::PinCount, &kw::MaxPinNum}) {
    text += *key + " ";
  }
  return text;
}

std::string Make_CF_OB_PINLIST() {
  const cPinColumn columns[] = {
      {kw::KEY, "KEY"},
      {kw::PIN, "PIN"},
      {kw::NAME, "NAME"},
      {kw::stDBHIT, "DB_Hit"},
      {kw::IOTYPE, "IOTYPE"},
      {kw::cSIG, "正解<br>SIG"},
      {kw::jSIG, "結果<br>jSIG"},
      {kw::stPOW, "評価<br>POW"},
      {kw::cLOGIC, "正解<br>LOGIC"},
      {kw::jLOGIC, "結果<br>jLOGIC"},
      {kw::stLOGIC, "評価<br>LOGIC"},
      {kw::cVOLT, "正解<br>LOGIC"},
      {kw::jVOLT, "結果<br>jVOLT"},
      {kw::Linked, "Linked"},
      {kw::SETUMEI, "端子説明"},
      {kw::PATH_TERMS, "パス評価結果"},
      {kw::R_TERMS, "終端詳細"},
  };
  std::string text;
  for (const cPinColumn& column : columns) {
    // Each column is written as its category name, "/", its caption and a blank.
    text += column.key + "/";
    text += column.caption;
    text += " ";
  }
  return text;
}

cNetPageMaker::cNetPageMaker(const cUnitList& units, const cULList& paths)
    : paths_(paths), paths_by_key_(paths), side_block_(HTML_SideHeader(OStr_SideMenu(units))) {}

// The rows through the net, filtered and sorted, as display rows with their
// tree states and end icons, drawn.
void cNetPageMaker::AppendPathTree(const cUnit& net, std::string* page) const {
  // The index yields only the paths that hold the net's key, and only those go to path selection.
  // The display steps then run in a fixed order: tree states, then end icons, then drawing.
  const std::vector<uint32_t>& holding = paths_by_key_.PathsHolding(net.GetData(kw::KEY));
  const cULList rows = SortPathList(Add_PathList2Object(net, paths_, holding).SimplifyPaths());
  cDisplayList display = MakeImagePathList(rows);
  SetTreeStatus(display);
  SetEndImages2(display);
  AppendSimplePath(display, page);
}

// The status and detail tables, the path tree between rules.
void cNetPageMaker::AppendMainColumn(const cUnit& net, std::string* page) const {
  *page += MainHeaderStart();
  *page += cTable::MakeTableDevice(net, "結果", net.GetData(kw::CF_OB_STATUS));
  *page += HTML_BR();
  *page += cTable::MakeTableDevice(net, "デバイス詳細", net.GetData(kw::CF_OB_DETAIL));
  *page += HTML_BR() + HTML_BR() + "<hr/>\n" + HTML_BR() + HTML_BR() + HTML_BR();
  AppendPathTree(net, page);
  *page += HTML_BR() + HTML_BR() + "<hr/>\n" + HTML_BR() + HTML_BR();
  *page += BlockEnd();
}

void cNetPageMaker::AppendPage(const cUnit& net, std::string* page) const {
  *page += DocumentStart(net.GetData(kw::DEVKEY));
  *page += InnerHeaderStart();
  AppendMainColumn(net, page);
  *page += side_block_;
  *page += InnerHeaderEnd();
  *page += DocumentEnd();
}
