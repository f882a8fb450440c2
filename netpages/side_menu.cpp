/*
 * Builds the side menu text of a net page: a break, a link to the result top page one folder up,
 * then links to the device top page and to each unit with a page, in unit order. A unit gets a
 * link only when its TYPE is Ref and its RTYPE is none of kw::R, kw::C or kw::RtypeL. The link is
 * labelled with the unit's escaped KEY.
 */
#include "netpages/side_menu.h"

#include "common/keywords.h"
#include "common/unit.h"
#include "common/unit_list.h"
#include "netpages/display_path.h"
#include "netpages/html_builders.h"
#include "netpages/html_escape.h"

namespace {

bool HasPage(const cUnit& u) {
  if (u.GetData(kw::TYPE) != kw::Ref) return false;
  const std::string& rtype = u.GetData(kw::RTYPE);
  return rtype != kw::R && rtype != kw::C && rtype != kw::RtypeL;
}

}  // namespace

std::string OStr_SideBreak() { return HTML_BR(); }

std::string OStr_SideTop() {
  std::string text = "<h3>Top</h3>\n" + HTML_BR();
  text += HTML_Link("ResultTop", "", "..\\" + kw::Result_html);
  text += HTML_BR() + HTML_BR();
  return text;
}

std::string OStr_SideDeviceList(const cUnitList& units) {
  std::string text = "<h3>各オブジェクト</h3>\n" + HTML_BR();
  text += HTML_Link("DeviceTop", "", kw::ResultAllDeviceTop_html) + HTML_BR();
  for (const cUnit* u : units) {
    if (!HasPage(*u)) continue;
    const std::string& key = u->GetData(kw::KEY);
    text += HTML_Link(HtmlEscape(key), key, PageHref(u->GetData(kw::Linked)));
    text += HTML_BR();
  }
  text += HTML_BR();
  return text;
}

std::string OStr_SideMenu(const cUnitList& units) {
  return OStr_SideBreak() + OStr_SideTop() + OStr_SideDeviceList(units);
}
