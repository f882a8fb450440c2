#pragma once
// What the project's section readers do when bytes that they read twice
// differ. The project file is mapped, not copied, so another process that
// writes it while it loads changes the bytes under the readers: a reader that
// passes over the same lines twice (to sort, count or split them, then to
// read them) checks in each later pass what an earlier one found, and stops
// with cChangedWhileRead where it no longer holds. The load of the project
// turns that into its "changed while it was read" failure.

#include <exception>
#include <functional>

class cChangedWhileRead : public std::exception {
 public:
  const char* what() const noexcept override { return "changed while it was read"; }
};

// Called by a reader between two of its passes over the same bytes, so that
// tests can change the bytes there as another process may at any moment.
// Empty in the programs.
using cBetweenPasses = std::function<void()>;

inline void EndPass(const cBetweenPasses& between) {
  if (between) between();
}
