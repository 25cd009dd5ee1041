// Slot arrays: the growable arrays on which the base library and the renderer
// keep their lists. Slots are pointer-sized (they hold pointers or numbers);
// counts and indices are 32-bit. The first block holds 31 slots, each growth
// takes it to 150 percent, and out-of-range reads answer 0 or the address of
// a shared zero slot. Slots from the count to the end of the block hold the
// class's default value.
#pragma once

#include <cstddef>
#include <cstdint>

// Thrown (as a pointer to a new instance) when growth finds no memory or the
// array would outgrow 32-bit counts.
class ZUBPrintMemoryException {};

class CPointerArray {
 public:
  using Slot = intptr_t;
  // A qsort comparison: both arguments point at slots.
  using CompareFunc = int (*)(const void* a_pSlot1, const void* a_pSlot2);

  static constexpr int32_t kGrowBlock = 32;
  static constexpr int32_t kGrowPercent = 150;

  CPointerArray();
  CPointerArray(const CPointerArray& a_Other);
  CPointerArray& operator=(const CPointerArray& a_Other) { return Copy(a_Other); }
  virtual ~CPointerArray();
  virtual void RemoveAll();
  virtual CompareFunc GetCompareFunc() const { return nullptr; }
  virtual Slot GetDefaultValue() const { return 0; }

  // Slot values are copied: not for arrays that own what their slots point to.
  CPointerArray& Copy(const CPointerArray& a_Other);

  int32_t GetSize() const { return m_Count; }
  bool IsEmpty() const { return m_Count == 0; }
  int32_t GetCapacity() const { return m_Capacity; }
  // The slot's address, or the shared zero slot's (which callers must not write).
  Slot* ElementAt(int32_t a_Index);
  int32_t Append(const CPointerArray& a_Other);
  // Indexes outside the array are refused with -1, never followed.
  int32_t RemoveAt(int32_t a_Index);
  void RemoveLast();
  int32_t Compact(bool a_ReleaseWhenEmpty);
  void FillDefault(int32_t a_From, int32_t a_To);
  void Sort();

  void* GetAt(int32_t a_Index) const { return ToPointer(GetSlot(a_Index)); }
  void* GetLast() const { return ToPointer(GetLastSlot()); }
  int32_t Add(void* a_pValue) { return AddSlot(ToSlot(a_pValue)); }
  int32_t InsertAt(int32_t a_Index, void* a_pValue) { return InsertSlot(a_Index, ToSlot(a_pValue)); }
  int32_t SetAtGrow(int32_t a_Index, void* a_pValue) { return SetSlotGrow(a_Index, ToSlot(a_pValue)); }
  int32_t SetAtFast(int32_t a_Index, void* a_pValue) { return SetSlotFast(a_Index, ToSlot(a_pValue)); }
  int32_t Put(void* a_pValue, int32_t a_Index = -1) { return PutSlot(ToSlot(a_pValue), a_Index); }
  int32_t Find(void* a_pValue, int32_t a_Start = 0) const { return FindSlot(ToSlot(a_pValue), a_Start); }

 protected:
  static Slot ToSlot(const void* a_pValue) { return reinterpret_cast<Slot>(a_pValue); }
  static void* ToPointer(Slot a_Value) { return reinterpret_cast<void*>(a_Value); }

  Slot GetSlot(int32_t a_Index) const;
  Slot GetLastSlot() const { return m_Count > 0 ? m_pData[m_Count - 1] : 0; }
  int32_t AddSlot(Slot a_Value);
  int32_t InsertSlot(int32_t a_Index, Slot a_Value);
  int32_t SetSlotGrow(int32_t a_Index, Slot a_Value);
  int32_t SetSlotFast(int32_t a_Index, Slot a_Value);
  int32_t PutSlot(Slot a_Value, int32_t a_Index);
  int32_t FindSlot(Slot a_Value, int32_t a_Start) const;

 private:
  // Makes room for slot a_Index by the SetAtGrow rule.
  void GrowFor(int64_t a_Index);
  void Grow(int64_t a_FromCapacity);

  int32_t m_Count;
  int32_t m_Capacity;
  Slot* m_pData;
};

// An array of numbers of type T with a default value for new slots.
template <typename T>
class CValueArray : public CPointerArray {
 public:
  explicit CValueArray(T a_Default) : m_Default(a_Default) {}
  CValueArray(const CValueArray& a_Other) : CPointerArray(), m_Default(a_Other.m_Default) { Copy(a_Other); }
  CValueArray& operator=(const CValueArray& a_Other) {
    Copy(a_Other);
    return *this;
  }
  Slot GetDefaultValue() const override { return static_cast<Slot>(m_Default); }

  T GetAt(int32_t a_Index) const { return static_cast<T>(GetSlot(a_Index)); }
  T GetLast() const { return static_cast<T>(GetLastSlot()); }
  int32_t Add(T a_Value) { return AddSlot(static_cast<Slot>(a_Value)); }
  int32_t InsertAt(int32_t a_Index, T a_Value) { return InsertSlot(a_Index, static_cast<Slot>(a_Value)); }
  int32_t SetAtGrow(int32_t a_Index, T a_Value) { return SetSlotGrow(a_Index, static_cast<Slot>(a_Value)); }
  int32_t SetAtFast(int32_t a_Index, T a_Value) { return SetSlotFast(a_Index, static_cast<Slot>(a_Value)); }
  int32_t Put(T a_Value, int32_t a_Index = -1) { return PutSlot(static_cast<Slot>(a_Value), a_Index); }
  int32_t Find(T a_Value, int32_t a_Start = 0) const { return FindSlot(static_cast<Slot>(a_Value), a_Start); }

 private:
  T m_Default;
};

class CIntArray : public CValueArray<int32_t> {
 public:
  explicit CIntArray(int32_t a_Default = 0) : CValueArray(a_Default) {}
  CompareFunc GetCompareFunc() const override { return &CompareInts; }
  // Three-way: a difference of slot values could overflow.
  static int CompareInts(const void* a_pSlot1, const void* a_pSlot2);
};

class CSizeTArray : public CValueArray<size_t> {
 public:
  explicit CSizeTArray(size_t a_Default = 0) : CValueArray(a_Default) {}
  CompareFunc GetCompareFunc() const override { return &CIntArray::CompareInts; }
};
