#pragma once
// How messages name a user: the refusals of another user's link or file.

#include <sys/types.h>

#include <string>

// The user `uid` as messages name it: the user name, or "user N" where it
// has none.
std::string UserName(uid_t uid);
