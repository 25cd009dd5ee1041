// The engine-wrapper library's critical sections. Recursive, as the threads
// that take them may re-enter through an engine callback.
#pragma once

#include <mutex>

class CCriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Enter() { m_Mutex.lock(); }
  void Leave() { m_Mutex.unlock(); }

 private:
  std::recursive_mutex m_Mutex;
};

class CCriticalSectionLock {
 public:
  explicit CCriticalSectionLock(CCriticalSection& a_Section) : m_Section(a_Section) { m_Section.Enter(); }
  ~CCriticalSectionLock() { m_Section.Leave(); }
  CCriticalSectionLock(const CCriticalSectionLock&) = delete;
  CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

 private:
  CCriticalSection& m_Section;
};
