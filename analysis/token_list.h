#pragma once
// The token test of the end rules: a list such as "X Q IC CN Z D U " holds
// the texts that each stand before a blank.

#include <string_view>

// Whether `x` is a token of `list`: equal to a text that ends at a blank of
// `list`, from the start or from just after an earlier blank. Text after the
// last blank is no token, a list without a blank has none, and an empty
// token (a leading blank, two blanks in a row) matches an empty `x`.
bool IsToken(std::string_view x, std::string_view list);
