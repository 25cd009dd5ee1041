#include "transport/ObjectName.h"

#include <cerrno>
#include <cstring>

#include "transport/Log.h"

bool PosixObjectName(const char* operation, const char* name, std::string& posixName) {
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length == 0 || length > kMaxObjectNameLength || std::strchr(name, '/') != nullptr ||
      std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    LogError("%s: \"%s\" cannot name a shared object", operation, name != nullptr ? name : "(null)");
    // For the caller's line about the failure, which names the system's cause.
    errno = length > kMaxObjectNameLength ? ENAMETOOLONG : EINVAL;
    return false;
  }
  posixName.assign(length + 1, '/');
  posixName.replace(1, length, name, length);
  return true;
}
