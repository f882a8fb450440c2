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

// The file system's writer: writes each page whole to a new file in the
// pages folder and renames it over the page's name (ReplaceFile), so a link
// or FIFO at that name is replaced, never written through, and a failed
// write keeps the page that was there. Pages get the mode of an ordinary
// new file (NewFileMode), read once when the writer is made.
cPageWriter PageFileWriter();
