// Holds a transport Mutex for a scope.
#pragma once

#include "transport/Mutex.h"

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
