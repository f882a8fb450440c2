#pragma once
// New files in flight: a save or a page write makes a new file and renames
// it over its target once complete. While such a file has a name of its own
// it is listed here, so that a signal that ends the process removes it
// first, and only SIGKILL, a fault of the program itself or a power loss can
// leave one behind.

#include <cstddef>
#include <functional>

// The place of a file that CreateInFlight made but could not list.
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

// Runs `create`, which gives a new file the name `name` in the folder
// `folder` (an open descriptor) and returns a descriptor or 0, or -1 with
// errno set; the ending signals wait meanwhile. When it succeeds the file is
// listed in flight, its place in `*entry`, until LandInFlight; `folder` must
// stay open until then. The list has room for 64 files at once; a file beyond
// them is made but not listed (kNotListed), as is one whose name is too long.
// Safe to call from several threads.
int CreateInFlight(int folder, const char* name, const std::function<int()>& create, size_t* entry);

// Takes the file at `entry` off the list, once it was renamed or removed.
void LandInFlight(size_t entry);
