// A recursive mutex, named (shared by every process that opens the name) or
// unnamed (private to the process). Named mutexes survive the death of their
// owner: the next lock reports the mutex abandoned and holds it.
#pragma once

#include "transport/SharedMemory.h"

class Mutex {
 public:
  enum LockResult { kLocked, kAbandoned, kFailed };

  Mutex() = default;
  ~Mutex() { close(); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Creates the mutex, or opens the existing one of that name (null or empty:
  // unnamed). `initialOwner` locks a mutex that this call created.
  bool create(const char* name, bool initialOwner);
  // Opens the existing named mutex and never makes one; false, without a log
  // line, when there is none (errno ENOENT).
  bool open(const char* name);
  // Waits without a time limit; false for an abandoned mutex (the lock is then
  // held all the same) or a failed lock (not held).
  bool lock() { return acquire() == kLocked; }
  // The same wait, telling an abandoned lock (held) from a failure (not held).
  LockResult acquire();
  bool unlock();
  bool isCreated() const { return handle != nullptr; }
  bool close();

 private:
  bool make(const char* name, bool initialOwner, bool existingOnly);

  void* handle = nullptr;  // the system mutex
  SharedMemory memory;  // holds a named mutex
};

// Holds a Mutex for a scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& a_Mutex) : m_Mutex(a_Mutex), m_Held(a_Mutex.acquire() != Mutex::kFailed) {}
  ~MutexLock() {
    if (m_Held) m_Mutex.unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // False when the lock could not be taken (the Mutex logged why).
  bool held() const { return m_Held; }

 private:
  Mutex& m_Mutex;
  bool m_Held;
};
