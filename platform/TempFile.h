// Temporary files: created exclusively, readable and writable by the owner only.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The system's directory for temporary files: TMPDIR when it is set and not
// empty, else /tmp; without a trailing '/'.
std::string TempDirectory();

// Creates "<directory>/<prefix>XXXXXX<suffix>" with six random characters,
// exclusively (never an existing file or link) and with mode 0600. Answers the
// open descriptor (close-on-exec) and the name in `path`, or -1 with the
// thread's last system error set.
int CreateTempFile(const std::string& directory, const char* prefix, const char* suffix, std::string& path);

// Writes all `length` bytes, retrying short writes; false with the last
// system error set when the file takes no more.
bool WriteAll(int descriptor, const void* bytes, size_t length);

// Closes the descriptor; false when the system reports a failure (a write
// that was deferred may fail only here).
bool CloseFile(int descriptor);

// Removes the name; false with the last system error set when that fails.
bool RemoveFile(const char* path);

}  // namespace platform
