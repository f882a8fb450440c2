/*
 * Looks up the user's name with getpwuid_r, doubling the buffer from the system's suggested size,
 * or 1024, while the call reports ERANGE.
 */
#include "common/platform/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

std::string UserName(uid_t uid) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 1024);
  struct passwd entry;
  struct passwd* found = nullptr;
  while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  return found != nullptr ? found->pw_name : "user " + std::to_string(uid);
}
