/*
 * Covers a temporary file's life over a raw descriptor: choose a directory, create the file,
 * write, close and remove it by name. The caller owns both results of CreateTempFile and must
 * close the descriptor and remove the name, since neither happens by itself.
 */
#include "platform/TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

std::string TempDirectory() {
  const char* variable = getenv("TMPDIR");
  std::string directory = variable != nullptr && *variable != '\0' ? variable : "/tmp";
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

int CreateTempFile(const std::string& directory, const char* prefix, const char* suffix, std::string& path) {
  if (prefix == nullptr) prefix = "";
  if (suffix == nullptr) suffix = "";
  const std::string pattern = directory + "/" + prefix + "XXXXXX" + suffix;
  // mkostemps writes the chosen characters into the pattern, so it needs a writable, terminated
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkostemps opens with O_CREAT | O_EXCL and mode 0600.
  const int descriptor = mkostemps(name.data(), static_cast<int>(strlen(suffix)), O_CLOEXEC);
  if (descriptor < 0) return -1;
  path = name.data();
  return descriptor;
}

bool WriteAll(int descriptor, const void* bytes, size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t written = write(descriptor, next, length);
    if (written < 0) {
      // A signal arrived before any byte was written, so the same range is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      // A result of 0 sets no error code, so one is set here; looping on would make no progress.
      errno = ENOSPC;
      return false;
    }
    next += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool CloseFile(int descriptor) { return close(descriptor) == 0; }

bool RemoveFile(const char* path) { return path != nullptr && unlink(path) == 0; }

}  // namespace platform
