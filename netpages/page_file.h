#pragma once
// Writing a page file. The page writer hands each page to a cPageWriter, so
// tests keep pages in memory and can make a write fail.

#include <functional>
#include <string>
#include <string_view>

// Writes `bytes` as the whole file at `path`; on failure returns false with
// the reason in `error`. Called from several threads at once, each time with
// another path.
using cPageWriter =
    std::function<bool(const std::string& path, std::string_view bytes, std::string* error)>;

// The file system's writer: creates or truncates the file and writes the
// bytes with one write call (more only when the system takes fewer bytes).
bool WritePageFile(const std::string& path, std::string_view bytes, std::string* error);
