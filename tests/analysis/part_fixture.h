#pragma once
// Test fixture: part objects made of units written as compact text (see
// unit_text.h), owned by the fixture.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/object.h"
#include "tests/analysis/unit_text.h"

class cPartFixture : public ::testing::Test {
 protected:
  // A part object of unit `part` with the member units `pins`.
  cObject& Part(const std::string& part, const std::vector<std::string>& pins) {
    cObject& o = objects_.emplace_back();
    o.data = Unit(part);
    for (const std::string& pin : pins) o.units.Add(Unit(pin));
    return o;
  }
  cUnit* Unit(const std::string& text) {
    SetEntries(units_.emplace_back(), text);
    return &units_.back();
  }

 private:
  std::deque<cUnit> units_;
  std::deque<cObject> objects_;
};
