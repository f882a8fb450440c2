#pragma once
// New files in flight: a save or a page write makes a new file and renames
// it over its target once complete. While such a file exists under its own
// name it is listed here, so that an interrupt (SIGINT, SIGTERM, SIGHUP)
// removes it before the process ends, and only SIGKILL or a power loss can
// leave one behind.

#include <cstddef>

// Installs the interrupt handler for SIGINT, SIGTERM and SIGHUP, each unless
// it is ignored (under nohup, or in a background job): an ignored signal
// stays ignored. The handler removes every file in flight, then ends the
// process by the same signal with its default action, so the exit status
// still tells the caller.
void RemoveFilesInFlightOnInterrupt();

// Creates `path` as a new file (open with O_CREAT | O_EXCL, the given
// `flags` and mode 0666 less the umask) and lists it in flight. Returns the
// descriptor with its place in the list in `*entry`, or -1 with errno set.
// The list has room for 64 files at once; a file beyond them is made but
// not listed (kNotListed). Safe to call from several threads.
int OpenInFlight(const char* path, int flags, size_t* entry);

// Takes the file at `entry` off the list, once it was renamed or removed.
void LandInFlight(size_t entry);

inline constexpr size_t kNotListed = static_cast<size_t>(-1);
