#pragma once
// One run at a time into an output folder: an exclusive flock(2) on the
// folder's own open file description, held until the chain ends. No
// program inherits it (the descriptor is close-on-exec), so a process that
// a program leaves behind never holds the folder.

#include <functional>

// How taking the lock ended.
struct cLockTaken {
  int signal = 0;  // a signal came while it waited: not locked
  int err = 0;     // the lock failed with this error number: not locked
};

// Locks the folder open (for reading) as `folder`. When another run holds
// it, calls `waiting` once and then `wait_for` with a descriptor that
// becomes readable once the lock is taken: `wait_for` returns a signal that
// came first (the chain then ends, and the lock may still be taken), or 0.
cLockTaken LockFolder(int folder, const std::function<void()>& waiting,
                      const std::function<int(int ready)>& wait_for);
