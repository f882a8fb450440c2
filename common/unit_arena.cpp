/*
 * Builds the arena's placeholder unit whose "TYPE" marks a miss.
 */
#include "common/unit_arena.h"

#include "common/keywords.h"

cUnit* cUnitArena::NewNullUnit() {
  cUnit* u = New();
  u->SetData(kw::TYPE, kw::TypeNull);
  return u;
}
