/*
 * Appends six characters drawn from getrandom bytes to the prefix.
 */
#include "common/platform/random_name.h"

#include <sys/random.h>

std::optional<std::string> RandomName(std::string_view prefix) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
  std::string name(prefix);
  // Each byte's remainder by 62 picks one letter or digit.
  for (const unsigned char b : bytes) name += kLetters[b % kLetters.size()];
  return name;
}
