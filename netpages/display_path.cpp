/*
 * Builds the display copies of path rows. Each display unit reads a unit's drawing fields once
 * from the project unit, and its icon file is chosen there. Later tree and end-icon steps then
 * change only the copies.
 */
#include "netpages/display_path.h"

#include "common/keywords.h"
#include "common/string_helpers.h"
#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_list.h"

namespace {

bool DrawnAsIC(const cUnit& u) {
  if (u.GetData(kw::TYPE) != kw::Ref) return false;
  const std::string& rtype = u.GetData(kw::RTYPE);
  return rtype == kw::U || rtype == kw::Q || rtype == kw::X;
}

cDisplayUnit MakeDisplayUnit(const cUnit& u) {
  cDisplayUnit d;
  d.rtype = u.GetData(kw::RTYPE);
  d.model = u.GetData(kw::MODEL);
  d.imp = u.GetData(kw::IMP);
  d.iotype = u.GetData(kw::IOTYPE);
  d.jlogic = u.GetData(kw::jLOGIC);
  d.pathend_type = u.GetData(kw::PATHEND_TYPE);
  d.key = u.GetData(kw::KEY);
  d.pin = u.GetData(kw::PIN);
  d.ref = u.GetData(kw::REF);
  d.type = u.GetData(kw::TYPE);
  d.linked = u.GetData(kw::Linked);
  d.width = u.GetData(kw::SymbolWidth);
  // A Ref unit of kind U, Q or X gets the IC icon; every other unit keeps its own SymbolFile,
  // which may be empty.
  d.file = DrawnAsIC(u) ? IconPath(kw::A_ic_yoko_40x25_bmp) : u.GetData(kw::SymbolFile);
  return d;
}

}  // namespace

std::string IconPath(std::string_view name) {
  std::string path = kw::PhDataDir + kw::PhImageDir;
  path += name;
  return path;
}

std::string PageHref(std::string_view linked) { return Replace(linked, kw::PhDataDir, ""); }

cDisplayPath MakeImagePath(const cUnitList& row) {
  cDisplayPath path;
  // The reserve makes one allocation for the row's display units.
  path.reserve(row.size());
  for (const cUnit* u : row) path.push_back(MakeDisplayUnit(*u));
  return path;
}

cDisplayList MakeImagePathList(const cULList& rows) {
  cDisplayList list;
  list.reserve(rows.size());
  for (const cUnitList& row : rows) list.push_back(MakeImagePath(row));
  return list;
}
