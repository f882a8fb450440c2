#pragma once
// The user `uid` as the programs' messages name another user: the user
// name where the system has one, else "user N".

#include <pwd.h>
#include <sys/types.h>

#include <string>

inline std::string UserText(uid_t uid) {
  const struct passwd* entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : "user " + std::to_string(uid);
}
