#pragma once
// A consistency check of the project containers, for the tests and for the
// program frame in builds with checks (the test builds). It finds broken
// links that no reader or step should leave behind: a connection end or a
// path unit that is no unit of the unit list, and an object list that does
// not agree with the units it was built from. Linear in the project's size.

#include <optional>
#include <string>

#include "common/project.h"

// Whether this build runs the checks (CMake option QM_CHECKS).
#ifdef QM_CHECKS
inline constexpr bool kChecksOn = true;
#else
inline constexpr bool kChecksOn = false;
#endif

// The first inconsistency of `prj`, as a sentence, or nothing. It holds:
// - every connection has both ends or none (a connection added by keys
//   only is linked by the next load), and each end is a unit of the unit
//   list or a unit of "TYPE" "NULL" that linking made for a key that names
//   no unit;
// - every unit of every path, also of the paths handed to objects' pins,
//   is a unit of the unit list;
// - every object's unit is a unit of the unit list, the objects stand in
//   unit-list order, and each object has one pin per member unit (a net's
//   own unit, its first member, excepted), pin by pin the same units.
std::optional<std::string> CheckProject(const cProject& prj);
