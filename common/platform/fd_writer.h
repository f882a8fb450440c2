#pragma once
// Writing bytes to an open file descriptor: a short byte string at once, or
// a whole file through a stream with a large buffer.

#include <functional>
#include <ostream>
#include <string_view>

// Writes all of `bytes` to the open file `fd`, again after an interrupted
// call. Returns 0, or the system's error number (EIO for a write that takes
// no bytes, which would never end).
int WriteAllBytes(int fd, std::string_view bytes);

// Runs `write` on a stream into `fd`, through a buffer of a megabyte whose
// bytes are handed to the disk as each fills (without waiting), so that a
// sync at the end waits only for the last of them. True when `write`
// returned true and every byte reached the file; else false, with the
// system's error number of the first failed write in `*reason`, or 0 when
// `write` itself failed.
bool WriteThrough(int fd, const std::function<bool(std::ostream&)>& write, int* reason);
