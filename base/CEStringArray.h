// CEStringArray: a slot array of owned CEString objects; misses answer an
// emptied spare string. CEStringStack: the same array used as a stack.
#pragma once

#include <cstdint>
#include <memory>

#include "base/CEString.h"
#include "base/CPointerArray.h"

class CEStringArray : public CPointerArray {
 public:
  CEStringArray() = default;
  CEStringArray(const CEStringArray& a_Other);
  CEStringArray& operator=(const CEStringArray& a_Other);
  ~CEStringArray() override;
  void RemoveAll() override;
  CompareFunc GetCompareFunc() const override { return &CompareStrings; }

  // Copying slot values would let two arrays own one string.
  CPointerArray& Copy(const CPointerArray&) = delete;

  int32_t Add(const char* a_pText);
  int32_t Add(const CEString& a_Text);
  int32_t Append(const CEStringArray& a_Other);
  // The spare string, emptied, for an index out of range or a null slot; it
  // is emptied again by the next miss.
  CEString& GetAt(int32_t a_Index) const;
  CEString& GetLast() const { return GetAt(GetSize() - 1); }
  int32_t SetAt(int32_t a_Index, const char* a_pText);
  int32_t InsertAt(int32_t a_Index, const char* a_pText);
  int32_t RemoveAt(int32_t a_Index);
  void RemoveLast() { RemoveAt(GetSize() - 1); }
  int32_t Find(const char* a_pText) const;
  int32_t FindNoCase(const char* a_pText) const;
  bool Contains(const char* a_pText) const { return Find(a_pText) >= 0; }
  bool ContainsNoCase(const char* a_pText) const { return FindNoCase(a_pText) >= 0; }

  // Unsigned byte order, a string without text first; -1, 0 or 1.
  static int CompareStrings(const void* a_pSlot1, const void* a_pSlot2);

 protected:
  CEString* StringAt(int32_t a_Index) const { return static_cast<CEString*>(CPointerArray::GetAt(a_Index)); }
  // Stores a new string, deleting it again when growth throws.
  int32_t AddOwned(std::unique_ptr<CEString> a_pString);

  mutable CEString m_Spare;
};

class CEStringStack : public CEStringArray {
 public:
  int32_t Push(const char* a_pText) { return Add(a_pText); }
  int32_t Push(const CEString& a_Text) { return Add(a_Text); }
  // The top string holds the popped value until the next Pop.
  CEString& Pop();
  // The last element; on an empty stack the spare string, not emptied.
  CEString& Top();

 private:
  CEString m_Top;
};
