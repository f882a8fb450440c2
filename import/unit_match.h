#pragma once
// Key matching and merging of attribute data onto the project's units. The
// bill-of-materials and tagged-record importers hand their data over as a
// list of pair lists: each pair list's first unit is a key unit, its second a
// data unit whose entries are copied onto every unit the key matches.
//
// A key entry (cat, val, act) holds for a unit when the unit's value of `cat`
// ("NotHit" when absent) equals `val` byte for byte, or, failing that, when
// act is "<AST>" and CompareDRC(val, value) is 0, or act is "<NAST>" and
// CompareStrMojiTanni(val, value) is 0. Any other act means exact equality
// only. A key unit without entries matches every unit.

#include <string_view>

#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_list.h"

// Applies `pairs` to `units`: for every unit in list order, every pair list
// in list order whose key matches the unit (as the earlier pairs left it)
// copies its data unit onto the unit through cUnit::AddRange. So a later pair
// overwrites what an earlier one wrote, and a pair may match because of a
// value an earlier pair has just written. Pair lists with fewer than two
// units do nothing; units after the second are ignored. Only the units'
// entries change: no unit is added, removed or reordered, and `pairs` is not
// changed. Near-linear: exact key entries are looked up in an index, so a
// unit is only tested against the pairs that can match it.
void MergeULL2UL(const cUnitList& units, const cULList& pairs);

// Applies one pair list to one unit (see MergeULL2UL).
void MergeUL2Unit(cUnit* unit, const cUnitList& pair);

// 0 when every entry of `key` holds for `unit`, -1 otherwise (also when
// either is null).
int MatchUnit(const cUnit* key, const cUnit* unit);
int _MatchUnit(const cUnit* key, const cUnit* unit);

// Wildcard rule: pieces separated by "*". The first piece must begin the
// target, each later piece is searched leftmost in what remains, and the
// piece after the last "*" (if any) must end what remains. A rule without
// "*" is exact equality. 0 match, -1 no match.
int CompareDRC(std::string_view rule, std::string_view target);

// Per-character pattern: each "*" of `me` stands for exactly one byte of
// `you`, every other byte must be equal; only the first me-length bytes of
// `you` are compared. An empty pattern matches everything. 0 match, -1 no
// match.
int CompareStrMojiTanni(std::string_view me, std::string_view you);
