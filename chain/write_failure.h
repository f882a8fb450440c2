#pragma once
// How the chain tells why a write failed: the system's reason, told plainly
// when the disk is full.

#include <string>

// The reason why a write into the folder `folder` (an open descriptor)
// failed with the error number `err`: the system's text, or "the disk is
// full (TEXT)" when the error says so or the folder's file system has no
// block left that this process may use (a program may have filled it).
std::string WriteFailure(int folder, int err);
