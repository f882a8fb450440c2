#pragma once
// POSIX ACLs for tests, set and read as the extended attributes that the
// kernel stores them in, so that tests need no ACL library or tools.

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kAccess = "system.posix_acl_access";
inline constexpr const char* kDefault = "system.posix_acl_default";

// An ACL entry as the kernel stores it: a tag, read-write-execute bits and,
// for a named user or group, the id.
struct cAclEntry {
  uint16_t tag;
  uint16_t perm;
  uint32_t id = static_cast<uint32_t>(-1);
};
inline constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08,
                          kMask = 0x10, kOther = 0x20;

// The bytes of an ACL of `entries`, given in the kernel's order.
inline std::string AclBytes(const std::vector<cAclEntry>& entries) {
  std::string bytes("\x02\0\0\0", 4);  // version 2, little-endian
  for (const cAclEntry& e : entries) {
    bytes.append(reinterpret_cast<const char*>(&e.tag), 2);
    bytes.append(reinterpret_cast<const char*>(&e.perm), 2);
    bytes.append(reinterpret_cast<const char*>(&e.id), 4);
  }
  return bytes;
}

// The ACL `name` (kAccess or kDefault) of `path`, empty when it has none.
inline std::string GetAcl(const std::string& path, const char* name) {
  char buffer[1024];
  const ssize_t n = getxattr(path.c_str(), name, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

inline bool SetAcl(const std::string& path, const char* name, const std::string& acl) {
  return setxattr(path.c_str(), name, acl.data(), acl.size(), 0) == 0;
}
