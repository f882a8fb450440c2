#pragma once
// New files in flight: a save or a page write makes a new file and renames
// it over its target once complete. While such a file exists under its own
// name it is listed here, so that a signal that ends the process removes it
// first, and only SIGKILL, a fault of the program itself or a power loss can
// leave one behind.

#include <cstddef>

// The place of a file that OpenInFlight made but could not list.
inline constexpr size_t kNotListed = static_cast<size_t>(-1);

// Installs the handler for every catchable signal whose default action ends
// the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
// the real-time signals and the like), but for those that report a fault of
// the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS). Only a signal still at its default action gets it: one ignored
// at start (under nohup, or in a background job) stays ignored. The handler
// removes every file in flight, then ends the process by the same signal
// with its default action, so the exit status still tells the caller.
void RemoveFilesInFlightOnInterrupt();

// Creates `path` as a new file, readable and writable by its owner alone
// (open with O_CREAT | O_EXCL, the given `flags` and mode 0600, less the
// umask), and lists it in flight. Returns the descriptor with its place in
// the list in `*entry`, or -1 with errno set. The list has room for 64 files
// at once; a file beyond them is made but not listed (kNotListed). Safe to
// call from several threads.
int OpenInFlight(const char* path, int flags, size_t* entry);

// Takes the file at `entry` off the list, once it was renamed or removed.
void LandInFlight(size_t entry);
