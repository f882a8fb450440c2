#pragma once
// The icons at the ends of a net page's rows: a terminal icon for an input
// or output pin just before the end, an icon for how the path ended at its
// last net (passed, power, ground, not connected), and an open icon for a
// resistor, capacitor or inductor marked open ("IMP" "0") near the end.
// Only icons and widths change; tree states stay.

#include "netpages/display_path.h"

// The end rules on every unit of `path`.
void SetEndImage(cDisplayPath& path);
// The open icon of `path`, then the end rules: the icons of a row at its
// ends.
void SetEndImage2(cDisplayPath& path);
// SetEndImage2 on every row.
void SetEndImages2(cDisplayList& list);
