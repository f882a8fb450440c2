#pragma once
// What the chain's checks of an input file's content find wrong with it, in
// the words the chain tells the user.

#include <string>
#include <vector>

// A fault of an input's content: the problem, told after "the WHAT NAME " and before
// " (looked in FOLDER)" for a relative NAME; further lines, if any, printed after it, indented
// by two blanks.
struct cInputFault {
  std::string problem;
  std::vector<std::string> more;
};
