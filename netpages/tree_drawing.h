#pragma once
// The drawing of a net page's path tree: every display row becomes a block
// of absolutely placed icons, left to right, each icon a link with a
// tooltip, with pin and part labels and an "[OPEN]" mark beside open units.
// Values from the units are escaped. The Append forms add to a page being
// built; the others return the text alone.

#include <string>

#include "netpages/display_path.h"

// The whole tree: one block per row, then a line break.
std::string PStr_SimplePath(const cDisplayList& list);
void AppendSimplePath(const cDisplayList& list, std::string* out);
// One unit drawn at `x`, `y`; `x` then grows by the unit's width (0 when its
// width is not a number). `x` is wide enough that no row of widths of 32
// bits can overflow it.
std::string ULStr_SimpleSymbolHTML(const cDisplayUnit& me, long long* x, int y);
void AppendSimpleSymbol(const cDisplayUnit& me, long long* x, int y, std::string* out);
