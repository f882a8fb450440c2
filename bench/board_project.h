#pragma once
// The project of a synthetic board, made in memory the way importing the
// board's netlist makes it, so that the benchmark's project files need no
// import program: the same units with the same entries in the same order,
// the same connections and the import's pass mark.

#include <string>
#include <vector>

#include "bench/synthetic_board.h"
#include "bench/synthetic_paths.h"
#include "common/project.h"

// The board's units in a project, by their board index. Not owning.
struct cBoardUnits {
  std::vector<cUnit*> parts;
  std::vector<cUnit*> pins;
  std::vector<cUnit*> nets;
};

// Fills the empty `prj` with the units and connections of the board's
// netlist imported under the key `prefix`.
cBoardUnits FillProjectAsImported(const cSyntheticBoard& board, const std::string& prefix,
                                  cProject& prj);

// Appends every walk to the project's path list, as the path search does.
void AddPaths(const std::vector<cWalk>& walks, const cBoardUnits& units, cProject& prj);
