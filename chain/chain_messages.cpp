/*
 * Builds fault texts and writes each message as one line to the error or output descriptor,
 * ignoring a failed write.
 */
#include "chain/chain_messages.h"

#include "common/platform/fd_writer.h"

std::string FaultText(std::string_view what, const std::string& given, const std::string& problem,
                      const std::string& start) {
  // A problem that begins with ":" follows the given name with no space between them.
  std::string text =
      "the " + std::string(what) + " " + given + (problem[0] == ':' ? "" : " ") + problem;
  if (given.empty() || given[0] != '/') text += " (looked in " + start + ")";
  return text;
}

void cMessages::Say(std::string_view text) const { Tell(name_ + ": " + std::string(text)); }

void cMessages::Tell(std::string_view line) const {
  (void)WriteAllBytes(err_, std::string(line) + "\n");
}

void cMessages::Print(std::string_view line) const {
  (void)WriteAllBytes(out_, std::string(line) + "\n");
}
