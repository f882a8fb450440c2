#include "chain/chain_messages.h"

#include "common/platform/fd_writer.h"

void cMessages::Say(std::string_view text) const { Tell(name_ + ": " + std::string(text)); }

void cMessages::Tell(std::string_view line) const {
  (void)WriteAllBytes(err_, std::string(line) + "\n");
}

void cMessages::Print(std::string_view line) const {
  (void)WriteAllBytes(out_, std::string(line) + "\n");
}
