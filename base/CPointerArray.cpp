/*
 * Keeps a growable block of pointer-sized slots, from which the typed arrays of the header are
 * made. AddSlot and InsertSlot enlarge a full block through Grow, while SetSlotGrow and Append
 * name the index they need and go through GrowFor. Slots from the count to the end of the block
 * hold the default value; growth, copying and removal restore this with FillDefault or
 * GetDefaultValue, and SetSlotGrow and SetSlotFast rely on it when they raise the count over a
 * gap. Any growth moves the block, so addresses from ElementAt end there.
 */
#include "base/CPointerArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Read-only in use: ElementAt hands out its address for every miss.
CPointerArray::Slot s_ZeroSlot = 0;
}  // namespace

CPointerArray::CPointerArray() : m_Count(0), m_Capacity(0), m_pData(nullptr) {}

// GetDefaultValue is virtual and still the base's while this constructor runs, so the tail is
// filled with 0. CValueArray therefore calls Copy in its own constructor body instead.
CPointerArray::CPointerArray(const CPointerArray& a_Other) : CPointerArray() { Copy(a_Other); }

CPointerArray::~CPointerArray() { delete[] m_pData; }

void CPointerArray::RemoveAll() {
  delete[] m_pData;
  m_pData = nullptr;
  m_Count = 0;
  m_Capacity = 0;
}

CPointerArray& CPointerArray::Copy(const CPointerArray& a_Other) {
  // Copying onto itself would release the slots it reads.
  if (&a_Other == this) return *this;
  // From here on the old elements are gone: an empty source or a failed allocation leaves this
  // array empty and without a block.
  RemoveAll();
  if (a_Other.m_Count == 0) return *this;
  Slot* t_pData = new (std::nothrow) Slot[a_Other.m_Capacity];
  if (t_pData == nullptr) return *this;
  memcpy(t_pData, a_Other.m_pData, sizeof(Slot) * a_Other.m_Count);
  m_pData = t_pData;
  m_Count = a_Other.m_Count;
  m_Capacity = a_Other.m_Capacity;
  // The tail gets this array's default value, not that of the source.
  FillDefault(m_Count, m_Capacity - 1);
  return *this;
}

void CPointerArray::Grow(int64_t a_FromCapacity) {
  // Integer arithmetic rounds down: no block gives 31 slots, then 31 gives 46 and 46 gives 69.
  const int64_t t_Capacity = a_FromCapacity <= 0 ? kGrowBlock - 1 : a_FromCapacity * kGrowPercent / 100;
  // Both throws come before any member changes, so a caller that catches still has the old array.
  if (t_Capacity > INT32_MAX) throw new ZUBPrintMemoryException();
  Slot* t_pData = new (std::nothrow) Slot[static_cast<size_t>(t_Capacity)];
  if (t_pData == nullptr) throw new ZUBPrintMemoryException();
  if (m_Count > 0) memcpy(t_pData, m_pData, sizeof(Slot) * m_Count);
  delete[] m_pData;
  m_pData = t_pData;
  m_Capacity = static_cast<int32_t>(t_Capacity);
  // This needs the new m_Capacity, because FillDefault clamps to it.
  FillDefault(m_Count, m_Capacity - 1);
}

void CPointerArray::GrowFor(int64_t a_Index) {
  if (a_Index < m_Capacity && m_pData != nullptr) return;
  // Rounds up to a multiple of 32 less one, which Grow takes to 150 percent: index 40 gives 63,
  // then 94 slots.
  Grow(((a_Index + 1) / kGrowBlock + 1) * kGrowBlock - 1);
}

CPointerArray::Slot* CPointerArray::ElementAt(int32_t a_Index) {
  if (a_Index < 0 || a_Index >= m_Count || m_pData == nullptr) return &s_ZeroSlot;
  return m_pData + a_Index;
}

CPointerArray::Slot CPointerArray::GetSlot(int32_t a_Index) const {
  if (a_Index < 0 || a_Index >= m_Count || m_pData == nullptr) return 0;
  return m_pData[a_Index];
}

int32_t CPointerArray::AddSlot(Slot a_Value) {
  if (m_Count == m_Capacity) Grow(m_Capacity);
  m_pData[m_Count] = a_Value;
  return m_Count++;
}

int32_t CPointerArray::Append(const CPointerArray& a_Other) {
  // Counts are taken first: the other may be this array, whose block moves.
  const int32_t t_Count = m_Count;
  const int32_t t_OtherCount = a_Other.m_Count;
  // Without this return, two empty arrays would reach GrowFor with index -1 and allocate a block
  // for nothing.
  if (t_OtherCount == 0) return m_Count;
  GrowFor(int64_t{t_Count} + t_OtherCount - 1);
  // The source pointer is read after GrowFor, so appending an array to itself reads the new block.
  memmove(m_pData + t_Count, a_Other.m_pData, sizeof(Slot) * t_OtherCount);
  m_Count = t_Count + t_OtherCount;
  return m_Count;
}

int32_t CPointerArray::InsertSlot(int32_t a_Index, Slot a_Value) {
  if (a_Index < 0 || a_Index > m_Count) return -1;
  if (m_Count == m_Capacity) Grow(m_Capacity);
  memmove(m_pData + a_Index + 1, m_pData + a_Index, sizeof(Slot) * (m_Count - a_Index));
  m_pData[a_Index] = a_Value;
  ++m_Count;
  return a_Index;
}

int32_t CPointerArray::SetSlotGrow(int32_t a_Index, Slot a_Value) {
  if (a_Index < 0) return -1;
  GrowFor(a_Index);
  m_pData[a_Index] = a_Value;
  // The sum cannot overflow: GrowFor has thrown for indexes that high.
  if (m_Count < a_Index + 1) m_Count = a_Index + 1;
  return a_Index;
}

int32_t CPointerArray::SetSlotFast(int32_t a_Index, Slot a_Value) {
  if (a_Index < 0 || a_Index >= m_Capacity || m_pData == nullptr) return -1;
  m_pData[a_Index] = a_Value;
  if (m_Count < a_Index + 1) m_Count = a_Index + 1;
  return a_Index;
}

int32_t CPointerArray::PutSlot(Slot a_Value, int32_t a_Index) {
  if (a_Index < 0) {
    a_Index = m_Count;
    for (int32_t i = 0; i < m_Count; ++i) {
      // A hole is a slot with 0, whatever the default value is.
      if (m_pData[i] == 0) {
        a_Index = i;
        break;
      }
    }
  }
  return SetSlotGrow(a_Index, a_Value);
}

int32_t CPointerArray::FindSlot(Slot a_Value, int32_t a_Start) const {
  if (a_Start < 0) return -1;
  for (int32_t i = a_Start; i < m_Count; ++i) {
    if (m_pData[i] == a_Value) return i;
  }
  return -1;
}

int32_t CPointerArray::RemoveAt(int32_t a_Index) {
  if (a_Index < 0 || a_Index >= m_Count) return -1;
  memmove(m_pData + a_Index, m_pData + a_Index + 1, sizeof(Slot) * (m_Count - a_Index - 1));
  m_pData[--m_Count] = GetDefaultValue();
  return m_Count;
}

void CPointerArray::RemoveLast() {
  if (m_Count > 0) m_pData[--m_Count] = GetDefaultValue();
}

int32_t CPointerArray::Compact(bool a_ReleaseWhenEmpty) {
  const int32_t t_OldCount = m_Count;
  int32_t i = 0;
  while (i < m_Count) {
    if (m_pData[i] != 0) {
      ++i;
      continue;
    }
    int32_t t_End = i;
    while (t_End < m_Count && m_pData[t_End] == 0) ++t_End;
    // Closes one run of zeros at a time: {0, 7, 0, 0, 8} becomes {7, 0, 0, 8}, then {7, 8}. The
    // index stays, as slot i now holds a new value.
    memmove(m_pData + i, m_pData + t_End, sizeof(Slot) * (m_Count - t_End));
    m_Count -= t_End - i;
  }
  // Freed slots get the default value, not their stale contents: a later
  // SetAtGrow would otherwise bring moved pointers back as duplicates.
  FillDefault(m_Count, t_OldCount - 1);
  if (m_Count == 0 && a_ReleaseWhenEmpty) RemoveAll();
  return m_Count;
}

void CPointerArray::FillDefault(int32_t a_From, int32_t a_To) {
  const Slot t_Default = GetDefaultValue();
  // Both ends are inclusive, and a range with a_To below a_From fills nothing, which full blocks
  // and a Compact without holes rely on.
  if (a_From < 0) a_From = 0;
  if (a_To > m_Capacity - 1) a_To = m_Capacity - 1;
  for (int32_t i = a_From; i <= a_To; ++i) m_pData[i] = t_Default;
}

void CPointerArray::Sort() {
  const CompareFunc t_Compare = GetCompareFunc();
  // Without a comparison the order stays as it is.
  if (t_Compare != nullptr && m_Count > 1) qsort(m_pData, static_cast<size_t>(m_Count), sizeof(Slot), t_Compare);
}

int CIntArray::CompareInts(const void* a_pSlot1, const void* a_pSlot2) {
  Slot t_Value1;
  Slot t_Value2;
  memcpy(&t_Value1, a_pSlot1, sizeof t_Value1);
  memcpy(&t_Value2, a_pSlot2, sizeof t_Value2);
  return (t_Value1 > t_Value2) - (t_Value1 < t_Value2);
}
