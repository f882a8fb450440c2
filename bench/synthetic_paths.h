#pragma once
// Synthetic path lists for the benchmark, shaped like what the path search
// records: walks that leave a part through a pin into its net, reach another
// pin of that net and its part, pass on through parts of at most two pins
// and end at the next part of more pins. Mixed in, as the search also
// produces them: the same walk reversed (found again from its other end),
// starts of walks that a longer walk includes, and walks that turn back into
// the part they just left.

#include <cstdint>
#include <vector>

#include "bench/synthetic_board.h"

// One unit of a walk: a part, a pin or a net of the board, by its index.
struct cWalkStep {
  enum class cKind : uint8_t { kPart, kPin, kNet };
  cKind kind;
  int index;
};

using cWalk = std::vector<cWalkStep>;

// Exactly `count` walks over `board` (none for a board without nets).
std::vector<cWalk> MakeSyntheticPaths(const cSyntheticBoard& board, int count, uint64_t seed);
