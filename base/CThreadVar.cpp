/*
 * Wraps one POSIX thread-specific key, with m_Index as the only state: NO_SLOT means that no key
 * is held, and Set, Get and Free test for it before they touch the system. Alloc creates the key
 * and hands the thread-end function over as its destructor.
 */
#include "base/CThreadVar.h"

#include <pthread.h>

static_assert(sizeof(pthread_key_t) <= sizeof(uint32_t), "a slot index must fit the 32-bit index");

int32_t CThreadVarBase::Init() {
  m_Index = NO_SLOT;
  return 1;
}

int32_t CThreadVarBase::Alloc(ThreadEndFunction a_pAtThreadEnd) {
  if (HasSlot()) {
    return 1;
  }
  pthread_key_t t_Key;
  if (pthread_key_create(&t_Key, a_pAtThreadEnd) != 0) {
    return 0;
  }
  if (static_cast<uint32_t>(t_Key) == NO_SLOT) {
    // The one value that means "no slot" cannot be kept.
    pthread_key_delete(t_Key);
    return 0;
  }
  m_Index = static_cast<uint32_t>(t_Key);
  return pthread_setspecific(t_Key, nullptr) == 0 ? 1 : 0;
}

int32_t CThreadVarBase::Free() {
  if (!HasSlot()) {
    return 1;
  }
  // Deleting a key runs no thread-end functions, so the owner must release objects that threads
  // still have stored.
  const int t_Result = pthread_key_delete(static_cast<pthread_key_t>(m_Index));
  m_Index = NO_SLOT;
  return t_Result == 0 ? 1 : 0;
}

int32_t CThreadVarBase::Set(void* a_pValue) {
  if (!HasSlot()) {
    return 0;
  }
  return pthread_setspecific(static_cast<pthread_key_t>(m_Index), a_pValue) == 0 ? 1 : 0;
}

void* CThreadVarBase::Get() const {
  if (!HasSlot()) {
    return nullptr;
  }
  return pthread_getspecific(static_cast<pthread_key_t>(m_Index));
}
