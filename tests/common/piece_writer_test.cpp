/*
 * Tests the piece writer. CutIntoPieces turns per-item weights into the start indices of pieces.
 * The unit, connection and path writers must give the same bytes whatever piece size they are
 * handed. Each writer test builds a sample large enough to be cut into many pieces and compares
 * every cut against a single reference output.
 */
#include "common/piece_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "common/con_file.h"
#include "common/connection.h"
#include "common/keywords.h"
#include "common/path_file.h"
#include "common/ul_list.h"
#include "common/unit_arena.h"
#include "common/unit_file.h"
#include "common/unit_list.h"
#include "tests/test_names.h"

namespace {

// Piece sizes from one item per piece (many pieces, all threads busy) to a
// single piece.
constexpr size_t kPieceSizes[] = {0, 1, 3, 50, size_t{1} << 30};

// A piece ends at the first item whose running weight reaches per_piece. With weights {1, 5, 0, 1,
// 1} per 3, the first piece closes after 1 + 5 = 6 at index 1, and the rest only sum to 2, giving
// {0, 2, 5}.
TEST(PieceWriterTest, CutIntoPiecesEndsAPieceOnceItsWeightIsReached) {
  struct Case {
    std::vector<size_t> weights;
    size_t per_piece;
    std::vector<size_t> starts;
  };
  const Case cases[] = {
      {{}, 3, {0}},
      {{1, 1, 1, 1, 1, 1, 1}, 3, {0, 3, 6, 7}},
      {{1, 1, 1, 1, 1, 1}, 3, {0, 3, 6}},
      {{1, 5, 0, 1, 1}, 3, {0, 2, 5}},
      {{0, 0, 2}, 0, {0, 1, 2, 3}},
      {{2, 2}, 100, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.weights) + " per " + std::to_string(c.per_piece));
    // The returned list ends with the item count, so an empty input gives {0}. A per_piece of 0
    // ends a piece after every item.
    EXPECT_EQ(CutIntoPieces(c.weights.size(), c.per_piece, [&](size_t i) { return c.weights[i]; }),
              c.starts);
  }
}

// Units with 0 to 4 entries, empty values and attributes among them.
cUnitList SampleUnits(cUnitArena& arena, size_t count) {
  cUnitList ul;
  for (size_t i = 0; i < count; ++i) {
    cUnit* u = arena.New();
    // Every third unit gets an act value; the others keep their default.
    if (i % 3 == 0) u->act = "ua" + std::to_string(i);
    // Unit i gets i % 5 entries, so sizes 0 to 4 repeat; the first entry is always the KEY.
    for (size_t e = 0; e < i % 5; ++e) {
      const std::string cat = e == 0 ? kw::KEY : Numbered("C", e);
      // Entry 2 has an empty value and entry 3 carries the attribute "a", covering both edge cases
      // in the text format.
      u->SetEntry(cat, e == 2 ? "" : Numbered("v", i), e == 3 ? "a" : kw::NotHit);
    }
    ul.Add(u);
  }
  return ul;
}

TEST(PieceWriterTest, UnitListInPiecesEqualsItsUnitsWrittenOneByOne) {
  cUnitArena arena;
  const cUnitList ul = SampleUnits(arena, 700);
  std::ostringstream expected;
  // The reference writes each unit alone, passing its index i as its number, which the list writer
  // must reproduce across piece boundaries.
  for (size_t i = 0; i < ul.size(); ++i)
    cUL2File::Text(expected, *ul[i], static_cast<int>(i), kw::TagUL);
  // Guards that the sample is large enough for the small piece sizes to make many pieces.
  ASSERT_GT(expected.str().size(), 50000u);
  for (size_t per_piece : kPieceSizes) {
    SCOPED_TRACE(per_piece);
    std::ostringstream out;
    cUL2File::Text(out, ul, kw::TagUL, per_piece);
    EXPECT_EQ(out.str(), expected.str());
  }
}

// What write(out, per_piece) writes in one piece, longer than `min_size`,
// must come out of every cut alike.
template <typename Write>
void ExpectSameBytesForEveryCut(Write write, size_t min_size) {
  std::ostringstream whole;
  // The last and largest piece size puts everything in one piece, which serves as the reference.
  write(whole, kPieceSizes[std::size(kPieceSizes) - 1]);
  ASSERT_GT(whole.str().size(), min_size);
  for (size_t per_piece : kPieceSizes) {
    SCOPED_TRACE(per_piece);
    std::ostringstream out;
    write(out, per_piece);
    EXPECT_EQ(out.str(), whole.str());
  }
}

TEST(PieceWriterTest, ConnectionsInPiecesEqualOnePiece) {
  cUnitArena arena;
  const cUnitList ul = SampleUnits(arena, 700);
  cConList cons;
  for (size_t i = 0; i < 700; ++i) {
    // a is null for every fourth connection and b for every seventh; names are empty for every
    // ninth and eleventh, and again alternates.
    cUnit* a = i % 4 == 0 ? nullptr : ul[i];
    cUnit* b = i % 7 == 0 ? nullptr : ul[699 - i];
    cons.Add(a, b, i % 9 == 0 ? "" : "ka" + std::to_string(i), i % 11 == 0 ? "" : "kb");
    cons[i].again = i % 2 == 0;
  }
  ExpectSameBytesForEveryCut(
      [&](std::ostream& out, size_t per_piece) {
        cCon2File::Text(out, cons, kw::TagCL, per_piece);
      },
      30000);
}

TEST(PieceWriterTest, PathsInPiecesEqualOnePiece) {
  cUnitArena arena;
  const cUnitList ul = SampleUnits(arena, 700);
  cULList paths;
  for (size_t i = 0; i < 500; ++i) {
    cUnitList path;
    // Path lengths run from 1 to 6, taking units at (i * 7 + k) mod 700, so units repeat across
    // paths.
    for (size_t k = 0; k <= i % 6; ++k) path.Add(ul[(i * 7 + k) % ul.size()]);
    paths.AddList(std::move(path));
  }
  ExpectSameBytesForEveryCut(
      [&](std::ostream& out, size_t per_piece) {
        cPath2File::Text(out, paths, kw::TagPL, per_piece);
      },
      20000);
}

}  // namespace
