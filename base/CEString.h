// CEString: the owned, growable 8-bit string of the base library.
//
// Texts are Windows-1252 bytes, always NUL-terminated while a block exists;
// lengths and indices count bytes. A string may have no block at all (empty
// text, null C-string view). Bad indices and null arguments never fail: they
// answer -1, 0, null or the empty string.
//
// This class is linked on its own into the job host and the queue-client
// bridge, so CEString.cpp uses nothing else of the base library but the
// code-page tables, which are plain data.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class CEStringArray;

class CEString {
 public:
  // The largest capacity a string may reach: lengths must fit the int32_t
  // results of the editing operations, with room for the NUL.
  static constexpr uint32_t kMaxCapacity = 0x7FFFFF00u;

  CEString();
  CEString(const CEString& a_Other);
  CEString(CEString&& a_Other) noexcept;
  CEString(char a_Char, int32_t a_Count);
  CEString(const char* a_pText);  // NOLINT: implicit like the C string it holds
  CEString(const char* a_pText, int32_t a_Count);
  virtual ~CEString();
  // Forgets the block without releasing it: the caller has taken it over.
  virtual void Reset();

  CEString& operator=(const CEString& a_Other);
  CEString& operator=(CEString&& a_Other) noexcept;
  CEString& operator=(const char* a_pText) { return Assign(a_pText); }
  CEString& Assign(const char* a_pText);
  CEString& AssignWide(const char16_t* a_pText);

  uint32_t GetLength() const { return m_Length; }
  uint32_t GetCapacity() const { return m_Capacity; }
  bool IsEmpty() const { return m_Length == 0; }
  int Reserve(int32_t a_Request);
  char* GetBuffer(int32_t a_Count);
  void ReleaseBuffer(int32_t a_Length);
  uint32_t GetCStrLength() const;
  void SetLength(int32_t a_Length);
  char GetAt(int32_t a_Index) const;
  const char* GetBufferAt(int32_t a_Index) const;
  operator const char*() const { return m_pBuffer; }  // NOLINT: callers read the text as a C string

  CEString& Append(const char* a_pText);
  CEString& Append(const CEString& a_Other);
  int AppendChar(char a_Char);
  CEString& operator+=(char a_Char);
  CEString& operator+=(const char* a_pText) { return Append(a_pText); }
  CEString& operator+=(const CEString& a_Other) { return Append(a_Other); }
  CEString operator+(const CEString& a_Other) const;
  CEString operator+(const char* a_pText) const;
  int32_t InsertAt(char a_Char, int32_t a_Index);
  int32_t SetAt(char a_Char, int32_t a_Index);
  int32_t DeleteAt(int32_t a_Index);
  int32_t ReplaceRange(int32_t a_Position, int32_t a_Count, char a_Char);
  int32_t Replace(const char* a_pFind, const char* a_pReplacement);
  int32_t Replace(char a_Find, char a_Replacement);
  int32_t Remove(char a_Char);
  CEString& TrimLeft(char a_Char = ' ');
  CEString& TrimRight(char a_Char = ' ');
  CEString& Trim(char a_Char = ' ');
  void MakeLower();
  void MakeUpper();
  CEString Reverse() const;
  CEString ReverseInterleaved() const;

  CEString Left(int32_t a_Count) const;
  CEString Mid(int32_t a_Start, int32_t a_Count = -1) const;
  CEString Right(int32_t a_Count) const;

  int32_t Find(char a_Char, int32_t a_Start = 0) const;
  int32_t Find(const char* a_pFind, int32_t a_Start = 0) const;
  int32_t FindNoCase(const char* a_pFind) const;
  int32_t FindOneOf(const char* a_pSet) const;
  int32_t ReverseFind(char a_Char) const;
  int32_t ReverseFind(const char* a_pFind) const;
  static const char* StrPBrk(const char* a_pText, const char* a_pSet);
  static const char* StrStr(const char* a_pText, const char* a_pFind);

  bool Equals(const char* a_pText) const;
  bool EqualsNoCase(const char* a_pText) const;
  bool StartsWithNoCase(const char* a_pText, int32_t a_Count) const;
  bool operator==(const char* a_pText) const { return Equals(a_pText); }
  bool operator==(const CEString& a_Other) const { return Equals(a_Other.m_pBuffer); }

  int32_t ToInt() const;
  int32_t ToLong() const;
  // ToLong's number, but false (a_Value untouched) for one beyond 32 bits.
  bool ToLongChecked(int32_t& a_Value) const;
  float ToFloat() const;
  // int16_t and int32_t ("%d"; a "long" of this system is int32_t), int64_t, pointer ("%p").
  CEString& SetNumber(int16_t a_Value) { return SetNumber(static_cast<int32_t>(a_Value)); }
  CEString& SetNumber(int32_t a_Value);
  CEString& SetNumber(int64_t a_Value);
  CEString& SetNumber(const void* a_pValue);
  // printf formatting, locale-independent, cut at 2047 characters (-1 then).
  int Format(const char* a_pFormat, ...) __attribute__((format(printf, 2, 3)));
  int FormatV(const char* a_pFormat, va_list a_Args) __attribute__((format(printf, 2, 0)));

  // In CEStringArray.cpp, so that CEString.cpp stays free of the arrays.
  void Split(CEStringArray& a_Array, const char* a_pSeparators, bool a_Trim) const;
  void Split(CEStringArray& a_Array, char a_Separator, bool a_Trim) const;
  int32_t SplitBraces(CEStringArray& a_Array) const;

  // The Windows-1252 case tables, indexed by the unsigned byte.
  static const unsigned char (&s_LowerCase)[256];
  static const unsigned char (&s_UpperCase)[256];

 private:
  bool ReserveRoom(uint64_t a_Wanted);
  void Release();
  CEString& AssignBytes(const char* a_pBytes, uint32_t a_Count);
  CEString& AppendBytes(const char* a_pBytes, uint32_t a_Count);
  // Rebuilds the text as [0, a_Position) + a_pInsert + [a_Position + a_Cut, length).
  bool Splice(uint32_t a_Position, uint32_t a_Cut, const char* a_pInsert, uint32_t a_InsertLength);

  char* m_pBuffer;
  uint32_t m_Capacity;
  uint32_t m_Length;
};
