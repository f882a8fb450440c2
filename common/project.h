#pragma once
// The project containers that every program holds for its whole run, and the
// arena that owns every unit they point at. Loading fills them, a program's
// step works on them, saving writes all but the object list back.

#include "common/connection.h"
#include "common/object.h"
#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_arena.h"
#include "common/unit_list.h"

struct cProject {
  cProject() = default;
  cProject(const cProject&) = delete;
  cProject& operator=(const cProject&) = delete;

  cUnitArena arena;     // owns every unit below; declared first, freed last
  cUnitList files;      // "[FL_]"
  cUnit params;         // "[PP_]"
  cUnitList units;      // "[UL_]"
  cConList cons;        // "[CL_]"
  cULList paths;        // "[PL_]"
  cULList rules;        // "[RL_]"
  cObjectList objects;  // built by every load, never saved
  cUnitList results;    // "[ARL]"
};
