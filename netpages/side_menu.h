#pragma once
// The side menu of a net page: links to the top pages and to the page of
// every part other than resistors, capacitors and inductors. The menu reads
// only the parts' "TYPE", "RTYPE", "KEY" and "Linked", which no page
// changes, so one text serves every page of a run.

#include <string>

class cUnitList;

std::string OStr_SideBreak();
// The links to the top page one folder above and to the device top page.
std::string OStr_SideTop();
// One link per part of `units`, in list order; a part's "Linked" may hold
// the placeholder "($DATA_DIR)" for the folder of the pages, which is
// dropped.
std::string OStr_SideDeviceList(const cUnitList& units);
std::string OStr_SideMenu(const cUnitList& units);
