#pragma once
// cUnitArena owns every unit of a program run. Lists, connections, paths and
// objects only point at units, so units live exactly as long as the arena,
// and addresses stay stable as it grows.

#include <deque>

#include "common/unit.h"

class cUnitArena {
 public:
  cUnitArena() = default;
  cUnitArena(const cUnitArena&) = delete;
  cUnitArena& operator=(const cUnitArena&) = delete;

  // A new empty unit.
  cUnit* New() { return &units_.emplace_back(); }
  // A new unit whose "TYPE" is "NULL": what a search that misses stands in
  // with where the miss must still be a unit of its own.
  cUnit* NewNullUnit();

 private:
  std::deque<cUnit> units_;
};
