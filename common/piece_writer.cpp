/*
 * Cuts items into consecutive pieces of bounded weight, then formats each piece on MakeInOrder's
 * workers and writes their texts to the stream in piece order.
 */
#include "common/piece_writer.h"

#include "common/parallel.h"

std::vector<size_t> CutIntoPieces(size_t count, size_t per_piece,
                                  const std::function<size_t(size_t)>& weight) {
  std::vector<size_t> starts{0};
  size_t piece_weight = 0;
  for (size_t i = 0; i < count; ++i) {
    piece_weight += weight(i);
    if (piece_weight < per_piece) continue;
    starts.push_back(i + 1);
    piece_weight = 0;
  }
  // Weights 3,3,3 with per_piece 5 give {0, 2} by here, then 3 closes the tail piece; count 0
  // keeps just {0}, so WritePieces formats nothing.
  if (starts.back() != count) starts.push_back(count);
  return starts;
}

void WritePieces(std::ostream& out, const std::vector<size_t>& starts,
                 const std::function<void(size_t, size_t, std::string&)>& format) {
  const size_t pieces = starts.size() - 1;
  MakeInOrder(
      pieces, [&](size_t i, std::string& text) { format(starts[i], starts[i + 1], text); },
      [&](const std::string& text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
      });
}
