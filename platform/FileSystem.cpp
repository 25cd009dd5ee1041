/*
 * Thin wrappers over POSIX calls that turn each result into true or false. Out parameters are
 * filled only after the system call succeeds, so a failed call leaves the caller's value as it
 * was. No state is kept between calls except the system's error code, which a later failing call
 * overwrites.
 */
#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace platform {

bool GetCurrentDirectory(std::string& a_Path) {
  // getcwd tells no length: grow until the name fits.
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE means that the buffer was too short. From 256 bytes, twelve doublings reach 1
    // MiB; when that size fails too, the search ends.
    if (errno != ERANGE || buffer.size() >= (size_t{1} << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
  a_Path = buffer.data();
  return true;
}

bool SetCurrentDirectory(const char* a_pPath) { return chdir(a_pPath) == 0; }

bool MakeDirectory(const char* a_pPath) { return mkdir(a_pPath, 0777) == 0; }

bool RemoveDirectory(const char* a_pPath) { return rmdir(a_pPath) == 0; }

bool GetFileStatus(const char* a_pPath, FileStatus& a_Status) {
  struct stat status;
  if (stat(a_pPath, &status) != 0) return false;
  a_Status.isDirectory = S_ISDIR(status.st_mode);
  a_Status.isRegularFile = S_ISREG(status.st_mode);
  a_Status.mode = status.st_mode;
  a_Status.size = status.st_size;
  a_Status.modified = status.st_mtime;
  a_Status.device = status.st_dev;
  a_Status.inode = status.st_ino;
  return true;
}

bool GetProgramFile(std::string& a_Path) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // A name that fills the buffer may have been cut.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
  a_Path.assign(buffer, static_cast<size_t>(length));
  return true;
}

bool IsAlreadyExistsError(int a_Code) { return a_Code == EEXIST; }

// POSIX lets rmdir report a directory that still has entries by either code.
bool IsNotEmptyError(int a_Code) { return a_Code == ENOTEMPTY || a_Code == EEXIST; }

}  // namespace platform
