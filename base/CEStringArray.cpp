/*
 * Keeps each string as a separate heap object whose pointer sits in a slot of the base pointer
 * array, so the slots own what they point to. A new string is held by a unique_ptr until the base
 * array has taken the pointer, and a removed one is deleted here, since the base handles bare
 * pointers. A slot may also be null, and reads then answer a shared spare string. The CEString
 * splitters at the end append their pieces to whatever the array already holds.
 */
#include "base/CEStringArray.h"

#include <cstring>
#include <memory>

CEStringArray::CEStringArray(const CEStringArray& a_Other) : CPointerArray() { Append(a_Other); }

CEStringArray& CEStringArray::operator=(const CEStringArray& a_Other) {
  // Without this test, RemoveAll would delete the very strings Append is about to copy.
  if (&a_Other != this) {
    RemoveAll();
    Append(a_Other);
  }
  return *this;
}

// Once the base destructor runs, the RemoveAll override is out of reach, so the strings have to be
// deleted here.
CEStringArray::~CEStringArray() { RemoveAll(); }

void CEStringArray::RemoveAll() {
  for (int32_t i = 0; i < GetSize(); ++i) delete StringAt(i);
  CPointerArray::RemoveAll();
}

int32_t CEStringArray::AddOwned(std::unique_ptr<CEString> a_pString) {
  const int32_t t_Index = CPointerArray::Add(a_pString.get());
  a_pString.release();
  return t_Index;
}

int32_t CEStringArray::Add(const char* a_pText) { return AddOwned(std::make_unique<CEString>(a_pText)); }

int32_t CEStringArray::Add(const CEString& a_Text) { return AddOwned(std::make_unique<CEString>(a_Text)); }

int32_t CEStringArray::Append(const CEStringArray& a_Other) {
  // The count is taken first, so that appending the array to itself copies
  // each string once.
  const int32_t t_Count = a_Other.GetSize();
  for (int32_t i = 0; i < t_Count; ++i) {
    const CEString* t_pString = a_Other.StringAt(i);
    // A null slot is copied as null, so indices stay aligned with the source.
    if (t_pString == nullptr)
      CPointerArray::Add(nullptr);
    else
      Add(*t_pString);
  }
  return GetSize();
}

CEString& CEStringArray::GetAt(int32_t a_Index) const {
  CEString* t_pString = StringAt(a_Index);
  if (t_pString != nullptr) return *t_pString;
  // Although the method is const, a miss writes to the array, so even plain reads may change
  // shared state.
  m_Spare = "";
  return m_Spare;
}

int32_t CEStringArray::SetAt(int32_t a_Index, const char* a_pText) {
  if (a_Index < 0) return -1;
  // Copy first: the text may belong to the string it replaces.
  auto t_pString = std::make_unique<CEString>(a_pText);
  CEString* t_pOld = StringAt(a_Index);
  // The old string is deleted last: if growing throws, the slot still points to a live object.
  CPointerArray::SetAtGrow(a_Index, t_pString.get());
  t_pString.release();
  delete t_pOld;
  return a_Index;
}

int32_t CEStringArray::InsertAt(int32_t a_Index, const char* a_pText) {
  // An index equal to the size appends; a larger one is refused, whereas SetAt grows the array.
  if (a_Index < 0 || a_Index > GetSize()) return -1;
  auto t_pString = std::make_unique<CEString>(a_pText);
  const int32_t t_Index = CPointerArray::InsertAt(a_Index, t_pString.get());
  t_pString.release();
  return t_Index;
}

int32_t CEStringArray::RemoveAt(int32_t a_Index) {
  if (a_Index < 0 || a_Index >= GetSize()) return -1;
  delete StringAt(a_Index);
  return CPointerArray::RemoveAt(a_Index);
}

int32_t CEStringArray::Find(const char* a_pText) const {
  for (int32_t i = 0; i < GetSize(); ++i) {
    if (GetAt(i).Equals(a_pText)) return i;
  }
  return -1;
}

int32_t CEStringArray::FindNoCase(const char* a_pText) const {
  for (int32_t i = 0; i < GetSize(); ++i) {
    if (GetAt(i).EqualsNoCase(a_pText)) return i;
  }
  return -1;
}

int CEStringArray::CompareStrings(const void* a_pSlot1, const void* a_pSlot2) {
  // The arguments point to slots, not to strings, so the pointers are loaded from them first.
  const CEString* t_pStrings[2];
  memcpy(&t_pStrings[0], a_pSlot1, sizeof t_pStrings[0]);
  memcpy(&t_pStrings[1], a_pSlot2, sizeof t_pStrings[1]);
  const char* t_pTexts[2];
  uint32_t t_Lengths[2];
  for (int i = 0; i < 2; ++i) {
    const bool t_Empty = t_pStrings[i] == nullptr || t_pStrings[i]->GetLength() == 0;
    t_pTexts[i] = t_Empty ? "" : static_cast<const char*>(*t_pStrings[i]);
    t_Lengths[i] = t_Empty ? 0 : t_pStrings[i]->GetLength();
  }
  const uint32_t t_Common = t_Lengths[0] < t_Lengths[1] ? t_Lengths[0] : t_Lengths[1];
  // memcmp compares as unsigned bytes.
  const int t_Bytes = t_Common == 0 ? 0 : memcmp(t_pTexts[0], t_pTexts[1], t_Common);
  if (t_Bytes != 0) return t_Bytes < 0 ? -1 : 1;
  // With an equal common part the shorter text comes first: "a" against "ab" gives 0 - 1 = -1.
  return (t_Lengths[0] > t_Lengths[1]) - (t_Lengths[0] < t_Lengths[1]);
}

CEString& CEStringStack::Pop() {
  m_Top = "";
  if (GetSize() > 0) {
    // The text is copied out before RemoveLast deletes the string it comes from.
    m_Top = GetLast();
    RemoveLast();
  }
  return m_Top;
}

CEString& CEStringStack::Top() {
  CEString* t_pString = StringAt(GetSize() - 1);
  return t_pString != nullptr ? *t_pString : m_Spare;
}

// CEString's splitting lives here, so that CEString.cpp needs no arrays.

void CEString::Split(CEStringArray& a_Array, const char* a_pSeparators, bool a_Trim) const {
  CEString t_Rest(*this);
  for (;;) {
    if (a_Trim) t_Rest.Trim();
    if (t_Rest.IsEmpty()) return;
    const int32_t t_Position =
        (a_pSeparators == nullptr || *a_pSeparators == '\0') ? -1 : t_Rest.FindOneOf(a_pSeparators);
    if (t_Position < 0) {
      a_Array.Add(t_Rest);
      return;
    }
    CEString t_Piece = t_Rest.Left(t_Position);
    if (a_Trim) t_Piece.Trim();
    a_Array.Add(t_Piece);
    // A separator at the very end adds no empty piece: in "a;" the position is 1, and 1 + 1
    // reaches the length 2.
    if (static_cast<uint32_t>(t_Position) + 1 >= t_Rest.GetLength()) return;
    t_Rest = t_Rest.GetBufferAt(t_Position + 1);
  }
}

void CEString::Split(CEStringArray& a_Array, char a_Separator, bool a_Trim) const {
  const char t_Separators[2] = {a_Separator, '\0'};
  Split(a_Array, t_Separators, a_Trim);
}

int32_t CEString::SplitBraces(CEStringArray& a_Array) const {
  int32_t t_Depth = 0;
  int32_t t_Start = -1;
  for (uint32_t i = 0; i < m_Length; ++i) {
    if (m_pBuffer[i] == '{') {
      if (++t_Depth == 1) t_Start = static_cast<int32_t>(i) + 1;
    } else if (m_pBuffer[i] == '}') {
      if (t_Depth == 1 && t_Start >= 0) {
        if (static_cast<int32_t>(i) > t_Start) a_Array.Add(Mid(t_Start, static_cast<int32_t>(i) - t_Start));
        t_Start = -1;
      }
      // The depth may fall below zero, and later groups then stay closed: "}}{a}" runs -1, -2, -1,
      // -2, stores nothing and returns 2.
      --t_Depth;
    }
  }
  return t_Depth < 0 ? -t_Depth : t_Depth;
}
