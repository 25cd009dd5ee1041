#include "transport/Semaphore.h"

#include <pthread.h>
#include <semaphore.h>

#include <cerrno>
#include <climits>

#include "transport/Log.h"
#include "transport/SharedObject.h"

namespace {

// A POSIX semaphore does not know a maximum count, so releases go through a
// lock that reads the count before raising it; waits only lower the count and
// take no lock.
struct State {
  sem_t semaphore;
  pthread_mutex_t releaseLock;
  int32_t maximumCount;
};

struct Counts {
  int32_t initial;
  int32_t maximum;
  int shared;
};

State* Native(void* handle) { return static_cast<State*>(handle); }

bool InitialiseSemaphore(void* object, void* context) {
  const auto& counts = *static_cast<const Counts*>(context);
  State& state = *Native(object);
  state.maximumCount = counts.maximum;
  if (sem_init(&state.semaphore, counts.shared, static_cast<unsigned>(counts.initial)) != 0) {
    LogSystemError("Semaphore::open(): couldn't open semaphore");
    return false;
  }
  pthread_mutexattr_t attributes;
  int result = pthread_mutexattr_init(&attributes);
  if (result == 0) {
    result = pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    if (result == 0 && counts.shared != 0) result = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    if (result == 0) result = pthread_mutex_init(&state.releaseLock, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  if (result != 0) {
    sem_destroy(&state.semaphore);
    errno = result;
    LogSystemError("Semaphore::open(): couldn't open semaphore");
    return false;
  }
  return true;
}

bool LockForRelease(State& state) {
  const int result = pthread_mutex_lock(&state.releaseLock);
  // A releaser that died here left the count valid: nothing to repair.
  if (result == EOWNERDEAD) return pthread_mutex_consistent(&state.releaseLock) == 0;
  return result == 0;
}

}  // namespace

bool Semaphore::open(const char* name, int32_t initialCount, int32_t maximumCount) {
  close();
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount || maximumCount > SEM_VALUE_MAX) {
    errno = EINVAL;
    LogSystemError("Semaphore::open(): couldn't open semaphore");
    return false;
  }
  Counts counts{initialCount, maximumCount, 0};
  if (name == nullptr || *name == '\0') {
    auto* state = new State;
    if (!InitialiseSemaphore(state, &counts)) {
      delete state;
      return false;
    }
    handle = state;
    return true;
  }
  counts.shared = 1;
  bool created = false;
  handle = OpenSharedObject(memory, "Semaphore::open()", name, sizeof(State), InitialiseSemaphore, &counts, created);
  if (handle == nullptr) {
    LogSystemError("Semaphore::open(): couldn't open semaphore");
    return false;
  }
  return true;
}

bool Semaphore::release(int32_t count) {
  if (handle == nullptr || count <= 0) {
    errno = EINVAL;
    return false;
  }
  State& state = *Native(handle);
  if (!LockForRelease(state)) return false;
  int value = 0;
  bool result = sem_getvalue(&state.semaphore, &value) == 0;
  if (result && static_cast<int64_t>(value) + count > state.maximumCount) {
    errno = EOVERFLOW;
    result = false;
  }
  for (int32_t i = 0; result && i < count; ++i) result = sem_post(&state.semaphore) == 0;
  const int error = errno;
  pthread_mutex_unlock(&state.releaseLock);
  errno = error;
  return result;
}

bool Semaphore::wait() {
  if (handle == nullptr) {
    errno = EINVAL;
    return false;
  }
  while (sem_wait(&Native(handle)->semaphore) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool Semaphore::tryWait() {
  if (handle == nullptr) return false;
  while (sem_trywait(&Native(handle)->semaphore) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool Semaphore::close() {
  if (handle == nullptr) return true;
  LogDetail("Semaphore::close(): closing semaphore");
  if (memory.getAddress() == nullptr) {
    State* state = Native(handle);
    sem_destroy(&state->semaphore);
    pthread_mutex_destroy(&state->releaseLock);
    delete state;
    handle = nullptr;
    return true;
  }
  handle = nullptr;
  if (!memory.close()) {
    LogSystemError("Semaphore::close(): couldn't close semaphore");
    return false;
  }
  return true;
}
