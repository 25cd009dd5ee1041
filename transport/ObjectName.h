// Names of shared kernel objects (mappings, mutexes, semaphores).
#pragma once

#include <cstddef>
#include <string>

// The longest name of a shared object (NAME_MAX of the file systems that hold
// them).
constexpr size_t kMaxObjectNameLength = 255;

// The POSIX name of the object `name`: "/" + name. False, after one log line
// that begins with `operation`, when `name` cannot be a POSIX object name
// (absent, empty, ".", "..", containing '/', or too long): such a name must
// never reach the file system as a path.
bool PosixObjectName(const char* operation, const char* name, std::string& posixName);
