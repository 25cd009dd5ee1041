/*
 * Lets whichever process comes first build an object in a shared mapping while later ones wait
 * until it is usable. The creator runs `initialise` and then stores the ready mark with release
 * order; an opener polls the mark with acquire order, so once it sees the mark it also sees what
 * `initialise` wrote. On closing, a mapping without an address tells that the object is private
 * and has to be destroyed.
 */
#include "transport/SharedObject.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "transport/Log.h"

namespace {

// The mapping begins with a ready mark; the object follows, aligned for
// anything the system may keep in it.
constexpr size_t kObjectOffset = 64;
// A new mapping holds zeros and then 0xCD bytes, and neither reads as this mark.
constexpr uint32_t kReady = 0x4B4F424A;
// 400 pauses of 5 ms give a creator about 2 seconds.
constexpr int kAttempts = 400;
constexpr auto kPause = std::chrono::milliseconds(5);

std::atomic_ref<uint32_t> ReadyMark(void* mapping) { return std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(mapping)); }

}  // namespace

void* OpenSharedObject(SharedMemory& memory, const char* operation, const char* name, size_t objectSize,
                       bool (*initialise)(void* object, void* context), void* context, bool existingOnly,
                       bool& created) {
  created = false;
  if (existingOnly ? !memory.open(name) : !memory.create(name, kObjectOffset + objectSize, created)) return nullptr;
  memory.closeHandle();
  void* object = static_cast<unsigned char*>(memory.getAddress()) + kObjectOffset;
  if (created) {
    if (!initialise(object, context)) {
      memory.close();
      return nullptr;
    }
    ReadyMark(memory.getAddress()).store(kReady, std::memory_order_release);
    return object;
  }
  if (memory.getSize() < kObjectOffset + objectSize) {
    LogError("%s: %s is not an object of this kind", operation, name);
    memory.close();
    errno = EINVAL;
    return nullptr;
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (ReadyMark(memory.getAddress()).load(std::memory_order_acquire) == kReady) return object;
    std::this_thread::sleep_for(kPause);
  }
  LogError("%s: %s was never made ready by its creator", operation, name);
  memory.close();
  // Set after the close, whose system calls may change errno.
  errno = ETIMEDOUT;
  return nullptr;
}

bool CloseSharedObject(SharedMemory& memory, void*& object, void (*destroy)(void* object), const char* failure) {
  void* const closing = object;
  object = nullptr;
  if (closing == nullptr) return true;
  if (memory.getAddress() == nullptr) {
    destroy(closing);
    return true;
  }
  if (!memory.close()) {
    LogSystemError("%s", failure);
    return false;
  }
  return true;
}
