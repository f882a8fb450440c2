/*
 * Tests IsToken on blank-separated lists in which every entry must end with a blank. A last entry
 * without a blank, a prefix such as "I" of "IC", and any text holding a blank are never tokens.
 * The empty text counts only as an empty entry, either at the list's start or between two blanks.
 */
#include "analysis/token_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TokenListTest, OnlyTextsFollowedByABlankAreTokens) {
  struct Case {
    std::string x, list;
    bool token;
  } cases[] = {{"IC", "X Q IC CN Z D U ", true},
               {"U", "X Q IC CN Z D U ", true},
               {"X", "X Q IC CN Z D U ", true},
               {"I", "X Q IC CN Z D U ", false},
               {"R", "X Q IC CN Z D U ", false},
               {"", "X Q IC CN Z D U ", false},
               {"POW", "POW ", true},
               {"POW", "POW", false},
               {"U", "X Q U", false},
               {"", " ", true},
               {"", "A  B ", true},
               {"", "POW ", false},
               {"NotHit", "POW ", false},
               {"A B", "A B C ", false},
               {"B", "A B C ", true},
               {"POW", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.x + "' in '" + c.list + "'");
    EXPECT_EQ(IsToken(c.x, c.list), c.token);
  }
}

}  // namespace
