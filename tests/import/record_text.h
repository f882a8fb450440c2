#pragma once
// Compact texts of parsed records, so that tests compare whole results:
// a unit reads "act{cat=val<attr>;...}", a unit list its sysType then its
// units joined by "|", a connection list "A-B" pairs joined by " ".

#include <string>

#include "common/connection.h"
#include "common/unit.h"
#include "common/unit_list.h"

inline std::string UnitText(const cUnit& u) {
  std::string text = u.act;
  text += '{';
  for (const cInfo& e : u.entries()) {
    text += e.cat;
    text += '=';
    text += e.val;
    text += '<';
    text += e.act;
    text += ">;";
  }
  text += '}';
  return text;
}

inline std::string ListText(const cUnitList& list) {
  std::string text = list.sysType + ":";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += '|';
    text += UnitText(*list[i]);
  }
  return text;
}

inline std::string ConsText(const cConList& cons) {
  std::string text;
  for (const cCon& c : cons) {
    if (!text.empty()) text += " ";
    text += c.keyA + "-" + c.keyB;
    if (c.A || c.B || c.again) text += "(!)";
  }
  return text;
}
