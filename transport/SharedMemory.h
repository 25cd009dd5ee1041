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
  void* getAddress() const { return address; }
  size_t getSize() const { return size; }
  bool read(size_t offset, void* destination, size_t length) const;
  bool write(size_t offset, const void* source, size_t length);
  bool close();

 private:
  bool fits(const char* operation, size_t offset, size_t length) const;

  void* address = nullptr;
  int handle = -1;
  size_t size = 0;
  std::string posixName;  // set while this object created the mapping
};
