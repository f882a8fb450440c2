#pragma once
// Writing a large section of the project file on several threads. The
// section's items (units, connections, paths) are cut into pieces of bounded
// weight; each piece is formatted into a text of its own on a worker thread
// and the texts are written in piece order, so the bytes are those that one
// thread writes, whatever the cut. Only a few pieces are held at once
// (MakeInOrder), so memory stays small however large the section.

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Where the pieces of items [0, count) begin, then `count`: a piece ends once
// the weights of its items reach `per_piece` (a piece holds at least one
// item). Just {0} when `count` is 0. One call of `weight` per item.
std::vector<size_t> CutIntoPieces(size_t count, size_t per_piece,
                                  const std::function<size_t(size_t)>& weight);

// Formats the pieces that `starts` (from CutIntoPieces) describes with
// format(first, end, text), which appends the lines of items [first, end) to
// the empty `text`, on worker threads, and writes the texts to `out` in
// order. `format` must only read shared data.
void WritePieces(std::ostream& out, const std::vector<size_t>& starts,
                 const std::function<void(size_t, size_t, std::string&)>& format);
