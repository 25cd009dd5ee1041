// A per-thread pointer in one thread-local storage slot of the system.
//
// The variable only holds the pointer: its owner creates and deletes the
// per-thread objects. Owners call Init once while the library loads, then
// Alloc; Free when it unloads.
#pragma once

#include <cstdint>

class CThreadVarBase {
 public:
  // Called by the system when a thread that stored a non-null value ends,
  // with that value; only while the slot is held.
  using ThreadEndFunction = void (*)(void* a_pValue);

  static constexpr uint32_t NO_SLOT = 0xFFFFFFFFu;

  CThreadVarBase() = default;
  // Neither releases the slot nor touches the per-thread objects.
  virtual ~CThreadVarBase() = default;
  CThreadVarBase(const CThreadVarBase&) = delete;
  CThreadVarBase& operator=(const CThreadVarBase&) = delete;

  // Forgets a slot without releasing it; returns 1.
  virtual int32_t Init();
  // 1 when a slot is held already or could be had (the calling thread's value
  // is then null); 0 when the system has no slot left. `a_pAtThreadEnd` is
  // how an owner releases what a thread leaves behind.
  int32_t Alloc(ThreadEndFunction a_pAtThreadEnd = nullptr);
  // 1 without a slot; otherwise releases it: 1 when the system agreed.
  int32_t Free();
  // 0 without a slot.
  int32_t Set(void* a_pValue);
  // Null without a slot or for a thread that stored nothing.
  void* Get() const;

  bool HasSlot() const { return m_Index != NO_SLOT; }

 private:
  uint32_t m_Index = NO_SLOT;
};

template <class T>
class CThreadVar : public CThreadVarBase {
 public:
  int32_t Init() override { return CThreadVarBase::Init(); }
  int32_t Set(T* a_pValue) { return CThreadVarBase::Set(a_pValue); }
  T* Get() const { return static_cast<T*>(CThreadVarBase::Get()); }
};
