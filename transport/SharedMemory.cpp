#include "transport/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "transport/Log.h"
#include "transport/ObjectName.h"

namespace {

constexpr int kAttempts = 200;
constexpr auto kPause = std::chrono::milliseconds(5);

// Opens the existing object and learns its size. A creator sizes its object
// right after making it, so a size of 0 is waited out for a moment.
int OpenExisting(const std::string& posixName, size_t& size) {
  const int fd = shm_open(posixName.c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat status;
    if (fstat(fd, &status) != 0) break;
    if (status.st_size > 0) {
      size = static_cast<size_t>(status.st_size);
      return fd;
    }
    std::this_thread::sleep_for(kPause);
  }
  const int error = errno != 0 ? errno : EINVAL;
  ::close(fd);
  errno = error;
  return -1;
}

// The creator's mark: a shared lock on the object's first byte, held by the
// open file description, so that no other descriptor of the creating process
// and no other process takes its place.
struct flock CreatorLock(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return lock;
}

}  // namespace

bool SharedMemory::create(const char* name, size_t requestedSize, bool& created) {
  close();
  std::string objectName;
  if (!PosixObjectName("SharedMemory::create()", name, objectName)) return false;
  if (requestedSize == 0 || requestedSize > static_cast<size_t>(INT64_MAX)) {
    errno = EINVAL;
    LogSystemError("SharedMemory::create(): couldn't create shared memory");
    return false;
  }

  int fd = -1;
  size_t mappedSize = 0;
  bool isNew = false;
  // The object may vanish between a failed exclusive create and the open of
  // the existing one (its creator closed it); then it is created anew.
  for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
    fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      isNew = true;
      mappedSize = requestedSize;
      struct flock lock = CreatorLock(F_RDLCK);
      if (fcntl(fd, F_OFD_SETLK, &lock) != 0 || ftruncate(fd, static_cast<off_t>(requestedSize)) != 0) {
        const int error = errno;
        ::close(fd);
        shm_unlink(objectName.c_str());
        errno = error;
        fd = -1;
        break;
      }
    } else if (errno == EEXIST) {
      fd = OpenExisting(objectName, mappedSize);
      if (fd < 0 && errno != ENOENT) break;
    } else {
      break;
    }
  }
  if (fd < 0) {
    LogSystemError("SharedMemory::create(): couldn't create shared memory");
    return false;
  }

  if (!map(fd, mappedSize, isNew, objectName)) return false;
  created = isNew;
  return true;
}

bool SharedMemory::open(const char* name) {
  close();
  std::string objectName;
  if (!PosixObjectName("SharedMemory::open()", name, objectName)) return false;
  size_t mappedSize = 0;
  const int fd = OpenExisting(objectName, mappedSize);
  if (fd < 0) {
    // No log line for a name that is not there: the caller tells what it missed.
    if (errno != ENOENT) LogSystemError("SharedMemory::open(): couldn't open shared memory");
    return false;
  }
  return map(fd, mappedSize, false, objectName);
}

bool SharedMemory::map(int fd, size_t mappedSize, bool isNew, const std::string& objectName) {
  void* view = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    LogSystemError("SharedMemory::create(): couldn't map shared memory");
    ::close(fd);
    if (isNew) shm_unlink(objectName.c_str());
    return false;
  }
  if (isNew) std::memset(view, 0xCD, mappedSize);
  address = view;
  handle = fd;
  size = mappedSize;
  if (isNew) posixName = objectName;
  return true;
}

void SharedMemory::closeHandle() {
  if (handle >= 0) ::close(handle);
  handle = -1;
}

bool SharedMemory::isCreatorAlive() const {
  if (address == nullptr || !posixName.empty() || handle < 0) return true;
  // A write lock would conflict with the creator's shared lock only.
  struct flock lock = CreatorLock(F_WRLCK);
  if (fcntl(handle, F_OFD_GETLK, &lock) != 0) {
    LogSystemError("SharedMemory::isCreatorAlive(): couldn't query the creator's lock");
    return true;
  }
  return lock.l_type != F_UNLCK;
}

bool SharedMemory::remove(const char* name) {
  std::string objectName;
  if (!PosixObjectName("SharedMemory::remove()", name, objectName)) return false;
  if (shm_unlink(objectName.c_str()) != 0 && errno != ENOENT) {
    LogSystemError("SharedMemory::remove(): couldn't remove shared memory");
    return false;
  }
  return true;
}

bool SharedMemory::fits(const char* operation, size_t offset, size_t length) const {
  if (address == nullptr || offset > size || length > size - offset) {
    LogError("SharedMemory::%s(): memory size exceeded", operation);
    return false;
  }
  return true;
}

bool SharedMemory::read(size_t offset, void* destination, size_t length) const {
  if (!fits("read", offset, length)) return false;
  if (length == 0) return true;  // the other side may be absent then
  std::memcpy(destination, static_cast<const unsigned char*>(address) + offset, length);
  return true;
}

bool SharedMemory::write(size_t offset, const void* source, size_t length) {
  if (!fits("write", offset, length)) return false;
  if (length == 0) return true;
  std::memcpy(static_cast<unsigned char*>(address) + offset, source, length);
  return true;
}

bool SharedMemory::close() {
  if (address == nullptr) return true;
  bool result = true;
  if (munmap(address, size) != 0) {
    LogSystemError("SharedMemory::close(): couldn't unmap shared memory");
    result = false;
  }
  address = nullptr;
  if (handle >= 0 && ::close(handle) != 0) {
    LogSystemError("SharedMemory::close(): couldn't close handle to shared memory");
    result = false;
  }
  handle = -1;
  size = 0;
  if (!posixName.empty() && shm_unlink(posixName.c_str()) != 0) {
    LogSystemError("SharedMemory::close(): couldn't remove shared memory");
    result = false;
  }
  posixName.clear();
  return result;
}
