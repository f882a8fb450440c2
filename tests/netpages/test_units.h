#pragma once
// Small helpers for the net page tests: units made from lists of category
// and value, owned by one arena per test.

#include <initializer_list>
#include <string>
#include <utility>

#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_arena.h"
#include "common/unit_list.h"

class cTestUnits {
 public:
  using cEntries = std::initializer_list<std::pair<std::string, std::string>>;

  cUnit* Make(cEntries entries) {
    cUnit* u = arena_.New();
    for (const auto& [cat, val] : entries) u->SetData(cat, val);
    return u;
  }
  cUnit* Net(const std::string& key) { return Make({{"KEY", key}, {"TYPE", "Net"}}); }
  cUnit* Part(const std::string& key, const std::string& rtype) {
    return Make({{"KEY", key}, {"TYPE", "Ref"}, {"RTYPE", rtype}});
  }
  cUnit* Pin(const std::string& part, const std::string& pin) {
    return Make({{"KEY", part + "." + pin}, {"TYPE", "Pin"}, {"DEVKEY", part}, {"PIN", pin}});
  }

 private:
  cUnitArena arena_;
};

inline cUnitList Row(std::initializer_list<cUnit*> units) {
  cUnitList row;
  for (cUnit* u : units) row.Add(u);
  return row;
}

// The "KEY"s of a row joined by blanks.
inline std::string Keys(const cUnitList& row) {
  std::string keys;
  for (const cUnit* u : row) keys += (keys.empty() ? "" : " ") + u->GetData("KEY");
  return keys;
}
