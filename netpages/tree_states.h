#pragma once
// The tree states of a net page's display list: a unit that repeats the row
// above is drawn blank, a net from which rows branch gets line pieces down
// to the branching rows, and a part of IC or CN kind that consecutive rows
// meet at the same place after they parted is drawn as one tall symbol.
// Each step sets a unit's state together with the state's icon.

#include "netpages/display_path.h"

// Every unit back to kNotChange (icons stay), then, when there are two rows
// or more: SetTree_Shared on each pair of neighbours front to back,
// SetTree_RefSame on each pair front to back and on the last row alone,
// SetTree_NetSame on each pair back to front. Each step sees what the
// earlier ones set.
void SetTreeStatus(cDisplayList& list);

// Blanks the units of `lower` that repeat `upper` from the start; the last
// repeated unit before the first difference becomes a net branch when it is
// a net.
void SetTree_Shared(const cDisplayPath& upper, cDisplayPath& lower);
// Starts, continues and ends tall symbols of `upper`'s parts at the places
// where `lower` (null after the last row) meets the same part.
void SetTree_RefSame(cDisplayPath& upper, cDisplayPath* lower);
// Extends the net lines of `lower` up into `upper`.
void SetTree_NetSame(cDisplayPath& upper, const cDisplayPath& lower);
