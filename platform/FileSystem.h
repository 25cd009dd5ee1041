// Directories and file status: the current directory, making and removing
// directories, the status of a path and the program's own file.
//
// Each call answers false on failure and leaves the system's error code for
// LastSystemError (SystemError.h).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct FileStatus {
  bool isDirectory = false;
  bool isRegularFile = false;
  // The permission and type bits as the system gives them.
  uint32_t mode = 0;
  int64_t size = 0;
  // Seconds since 1970.
  int64_t modified = 0;
  // Together they name the file whatever path leads to it.
  uint64_t device = 0;
  uint64_t inode = 0;
};

bool GetCurrentDirectory(std::string& a_Path);
bool SetCurrentDirectory(const char* a_pPath);
// With the permissions the process's file-creation mask allows.
bool MakeDirectory(const char* a_pPath);
bool RemoveDirectory(const char* a_pPath);
// Follows symbolic links.
bool GetFileStatus(const char* a_pPath, FileStatus& a_Status);
// The full name of the running program's file.
bool GetProgramFile(std::string& a_Path);

// What the system's error codes mean to callers that branch on them.
bool IsAlreadyExistsError(int a_Code);
bool IsNotEmptyError(int a_Code);

}  // namespace platform
