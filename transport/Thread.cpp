/*
 * Starts a detached pthread whose start routine calls the object's run and turns its result into
 * the thread's exit value. Create reports a failed start through errno, the log and its return
 * value.
 */
#include "transport/Thread.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>

#include "transport/Log.h"

static_assert(sizeof(pthread_t) <= sizeof(uint64_t), "a thread handle must fit its field");

bool Thread::Create() {
  pthread_attr_t attributes;
  int result = pthread_attr_init(&attributes);
  if (result == 0) {
    result = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    if (result == 0) result = pthread_create(&thread, &attributes, &Thread::ThreadProc, this);
    if (result == 0) {
      // Cleared first, as pthread_t may be narrower than the field and memcpy would leave the
      // remaining bytes as they were.
      handle = 0;
      std::memcpy(&handle, &thread, sizeof thread);
    }
    pthread_attr_destroy(&attributes);
  }
  if (result != 0) {
    errno = result;  // pthread calls return their error instead of setting errno
    LogSystemError("Thread::Create(): could not start thread.");
    return false;
  }
  return true;
}

// The system's start routine: nothing may leave it by an exception.
void* Thread::ThreadProc(void* self) {
  uint32_t exitCode = 0;
  try {
    exitCode = static_cast<Thread*>(self)->run();
  } catch (...) {
    // The exit code stays 0 after an exception.
    LogError("Thread::ThreadProc(): run() raised an exception");
  }
  return reinterpret_cast<void*>(static_cast<uintptr_t>(exitCode));
}
