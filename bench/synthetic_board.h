#pragma once
// A synthetic circuit board for the benchmark: parts with their pins and the
// nets that join the pins, in the mix of a real board (many two-pin
// resistors and capacitors, ICs with many pins, a few large ground and power
// nets, many small signal nets, some unconnected pins on nets of their own).
// Every pin lies on exactly one net. The board depends only on the pin count
// and the seed.

#include <cstdint>
#include <string>
#include <vector>

struct cGenPart {
  std::string ref;      // reference designator, e.g. "U12"
  std::string package;  // package name of the netlist
  std::string value;    // value of the netlist, which the import stores as "MODEL"
  std::string maker;    // maker column of the bill of materials (may hold a comma)
  bool fitted = true;   // "IMP" column of the bill of materials: "1" or "0"
  int first_pin = 0;    // index of its first pin in cSyntheticBoard::pins
  int pin_count = 0;

  // A walk through the circuit passes parts of at most two pins and ends
  // at every other part.
  bool PassesWalk() const { return pin_count <= 2; }
};

struct cGenPin {
  int part = 0;      // index in cSyntheticBoard::parts
  std::string name;  // the pin's name on its part, e.g. "3" or "B12"
  int net = -1;      // index in cSyntheticBoard::nets
};

struct cGenNet {
  std::string name;
  std::vector<int> pins;  // indices in cSyntheticBoard::pins, in netlist order
};

struct cSyntheticBoard {
  std::vector<cGenPart> parts;  // in reference order of their kinds
  std::vector<cGenPin> pins;    // grouped by part, in pin order
  std::vector<cGenNet> nets;    // power nets first, then signal nets
};

// A board of exactly `pin_count` pins (at least 1).
cSyntheticBoard MakeSyntheticBoard(int pin_count, uint64_t seed);
