#pragma once
// The design data of a synthetic board as a tagged text file, as a designer
// gives it to the path searches: a "[>]" unit record per pin with its
// direction, expected signal, level and voltage (each power net fed by one
// source pin, a connector's or a regulator's output), the values of resistor
// pins and the open pins of parts not fitted; the pin count of every part of
// more than two pins; "NonConnect" on nets of one pin; the connector type
// "CN" on the connectors; a "[&]" record per hundred pins that ties two
// signal nets.

#include <cstdint>
#include <ostream>
#include <string>

#include "bench/synthetic_board.h"

void WriteDesignText(std::ostream& out, const cSyntheticBoard& board, const std::string& prefix,
                     uint64_t seed);
