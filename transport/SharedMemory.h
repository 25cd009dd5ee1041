// A named shared-memory mapping, mapped whole for reading and writing.
#pragma once

#include <cstddef>
#include <string>

class SharedMemory {
 public:
  SharedMemory() = default;
  ~SharedMemory() { close(); }
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // Creates the mapping of `size` bytes, filled with 0xCD (created := true),
  // or opens the existing one of that name (created := false), which keeps
  // the size its creator gave. Either way `getSize` is the real size and the
  // bounds checks of `read` and `write` hold. The creator removes the name
  // when it closes the mapping.
  bool create(const char* name, size_t size, bool& created);
  // Opens the existing mapping of that name, never making one: false (errno
  // ENOENT) when there is none.
  bool open(const char* name);
  // Closes the descriptor and keeps the view, for an object that needs
  // nothing but its view: a process then holds no descriptor per object.
  // isCreatorAlive answers true from then on.
  void closeHandle();
  // For an opener: whether the process that created the object still has it
  // open. The creator holds a shared lock on it that the system drops when
  // the creator closes it or dies, whatever else was done. True for the
  // creator itself and when the system cannot tell.
  bool isCreatorAlive() const;
  // Removes the name `name`, for an opener that cleans up after a creator
  // that can no longer do so; a name already gone is no failure.
  static bool remove(const char* name);
  void* getAddress() const { return address; }
  size_t getSize() const { return size; }
  bool read(size_t offset, void* destination, size_t length) const;
  bool write(size_t offset, const void* source, size_t length);
  bool close();

 private:
  bool fits(const char* operation, size_t offset, size_t length) const;
  bool map(int fd, size_t mappedSize, bool isNew, const std::string& objectName);

  void* address = nullptr;
  int handle = -1;
  size_t size = 0;
  std::string posixName;  // set while this object created the mapping
};
