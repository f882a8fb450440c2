#pragma once
// Names of new files and folders that no one can guess: a fixed prefix and
// six letters and digits from the system's random source (62^6 names), so
// that a name taken already is rare and another user cannot put something
// in the way of the next one.

#include <optional>
#include <string>
#include <string_view>

// `prefix` and six random letters and digits; nothing, with errno set, when
// the random source cannot be read.
std::optional<std::string> RandomName(std::string_view prefix);
