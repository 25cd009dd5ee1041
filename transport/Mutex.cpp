#include "transport/Mutex.h"

#include <pthread.h>

#include <cerrno>

#include "transport/Log.h"
#include "transport/SharedObject.h"

namespace {

pthread_mutex_t* Native(void* handle) { return static_cast<pthread_mutex_t*>(handle); }

// Recursive, since a holder may lock again; robust so that a dead owner is
// reported instead of blocking every other process for ever.
bool InitialiseMutex(void* object, void* shared) {
  pthread_mutexattr_t attributes;
  int result = pthread_mutexattr_init(&attributes);
  if (result == 0) {
    result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (result == 0) result = pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    if (result == 0 && shared != nullptr) result = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    if (result == 0) result = pthread_mutex_init(Native(object), &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  if (result != 0) {
    errno = result;
    LogSystemError("Mutex::create(): couldn't create mutex");
    return false;
  }
  return true;
}

constexpr int kSpins = 200;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

bool Mutex::create(const char* name, bool initialOwner) { return make(name, initialOwner, false); }

bool Mutex::open(const char* name) { return name != nullptr && *name != '\0' && make(name, false, true); }

bool Mutex::make(const char* name, bool initialOwner, bool existingOnly) {
  close();
  bool created = true;
  if (name == nullptr || *name == '\0') {
    auto* mutex = new pthread_mutex_t;
    if (!InitialiseMutex(mutex, nullptr)) {
      delete mutex;
      return false;
    }
    handle = mutex;
  } else {
    int shared = 1;
    handle = OpenSharedObject(memory, "Mutex::create()", name, sizeof(pthread_mutex_t), InitialiseMutex, &shared,
                              existingOnly, created);
    if (handle == nullptr) {
      if (existingOnly && errno == ENOENT) return false;
      LogSystemError("Mutex::create(): couldn't create mutex");
      return false;
    }
  }
  if (initialOwner && created) acquire();
  return true;
}

Mutex::LockResult Mutex::acquire() {
  if (handle == nullptr) {
    LogError("Mutex::lock(): mutex not created");
    return kFailed;
  }
  // A holder keeps the lock for a few list updates, well under the cost of
  // sleeping and being woken, so a locker first retries for a short while.
  int result = EBUSY;
  for (int attempt = 0; attempt < kSpins && result == EBUSY; ++attempt) {
    result = pthread_mutex_trylock(Native(handle));
    if (result == EBUSY) Pause();
  }
  if (result == EBUSY) result = pthread_mutex_lock(Native(handle));
  if (result == 0) return kLocked;
  if (result == EOWNERDEAD) {
    // The owner died holding the lock: what it guarded may be half updated,
    // which the caller learns from the result; the mutex itself stays usable.
    pthread_mutex_consistent(Native(handle));
    LogError("Mutex::lock(): mutex abandoned by its owner");
    return kAbandoned;
  }
  errno = result;
  LogSystemError("Mutex::lock(): couldn't lock mutex");
  return kFailed;
}

bool Mutex::unlock() {
  const int result = handle != nullptr ? pthread_mutex_unlock(Native(handle)) : EINVAL;
  if (result != 0) {
    errno = result;
    LogSystemError("Mutex::unlock(): couldn't unlock mutex");
    return false;
  }
  return true;
}

bool Mutex::close() {
  return CloseSharedObject(
      memory, handle,
      [](void* mutex) {
        pthread_mutex_destroy(Native(mutex));
        delete Native(mutex);
      },
      "Mutex::close(): couldn't close mutex");
}
