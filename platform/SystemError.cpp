#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

int LastSystemError() { return errno; }

void SetLastSystemError(int code) { errno = code; }

std::string SystemErrorText(int code) {
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  if (text == nullptr || *text == '\0') {
    std::snprintf(buffer, sizeof buffer, "error %d", code);
    text = buffer;
  }
  return text;
}

bool KnownSystemErrorText(int code, std::string* text) {
  // Only codes with a name are known; strerror answers "Unknown error" for the rest.
  if (strerrorname_np(code) == nullptr) return false;
  *text = SystemErrorText(code);
  return true;
}

}  // namespace platform
