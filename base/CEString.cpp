/*
 * Implements a byte string that owns one NUL-terminated heap block and keeps its length and
 * capacity beside it. Operations that need more space go through ReserveRoom, which moves the text
 * into a larger zero-filled block or fails and leaves the string alone. An empty string may have
 * no block, so most methods test the length or the pointer before touching bytes. The stored
 * length can span embedded NULs, but substring calls, comparisons and searches for text treat the
 * content as a C string. Case mapping uses tables built at compile time, and number conversion and
 * formatting run under a fixed locale scope.
 */
#include "base/CEString.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/CodePageTables.h"
#include "platform/ClassicLocale.h"

namespace {

// Windows-1252 letter pairs: upper-case range, lower-case partner, length.
struct CaseRange {
  unsigned char upper;
  unsigned char lower;
  unsigned char count;
};
// The two long ranges leave a gap: 23 letters from 0xC0 end at 0xD6 and the next range starts at
// 0xD8. The skipped 0xD7 and 0xF7 are the multiplication and division signs, which have no case.
constexpr CaseRange kCaseRanges[] = {
    {0x41, 0x61, 26}, {0x8A, 0x9A, 1}, {0x8C, 0x9C, 1}, {0x8E, 0x9E, 1}, {0xC0, 0xE0, 23}, {0xD8, 0xF8, 7},
};

// A function cannot return a plain array, so the map is wrapped in a struct.
struct CaseTable {
  unsigned char map[256];
};

constexpr CaseTable MakeCaseTable(bool a_ToLower) {
  CaseTable t_Table{};
  // Starting from identity makes bytes without a partner map to themselves. Afterwards one
  // direction is overwritten: for lower case 0x41 becomes 0x61, while entry 0x61 stays as it is.
  for (int i = 0; i < 256; ++i) t_Table.map[i] = static_cast<unsigned char>(i);
  for (const CaseRange& t_Range : kCaseRanges) {
    for (int i = 0; i < t_Range.count; ++i) {
      const int t_Upper = t_Range.upper + i;
      const int t_Lower = t_Range.lower + i;
      if (a_ToLower)
        t_Table.map[t_Upper] = static_cast<unsigned char>(t_Lower);
      else
        t_Table.map[t_Lower] = static_cast<unsigned char>(t_Upper);
    }
  }
  return t_Table;
}

constexpr CaseTable kLowerCase = MakeCaseTable(true);
constexpr CaseTable kUpperCase = MakeCaseTable(false);

// The Windows-1252 byte of one UTF-16 unit, '?' for none: the inverse of the
// code-page converter's table, so that the two agree on every unit.
char ToCp1252(char16_t a_Unit) {
  if (a_Unit < 0x80) return static_cast<char>(a_Unit);
  // Entry i stands for byte 0x80 + i, so the euro sign, first in the upper half, gives 0x80.
  for (int i = 0; i < 128; ++i) {
    if (CodePageTables::kWindows1252[i] == a_Unit) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// The C locale's isspace, whatever locale the process has set.
bool IsSpace(char a_Char) {
  // The range from '\t' to '\r' holds tab, line feed, vertical tab, form feed and carriage return.
  return a_Char == ' ' || (a_Char >= '\t' && a_Char <= '\r');
}

// Bytes from 0x80 on stay unchanged, so comparisons built on this distinguish the case of umlauts,
// whereas MakeLower does not.
char FoldAscii(char a_Char) {
  return (a_Char >= 'A' && a_Char <= 'Z') ? static_cast<char>(a_Char - 'A' + 'a') : a_Char;
}

// Null counts as empty. The length is limited before it is narrowed to 32 bits; cast directly,
// 2^32 + 5 bytes would count as 5.
uint32_t CountOf(const char* a_pText) {
  if (a_pText == nullptr) return 0;
  const size_t t_Length = strlen(a_pText);
  // Longer texts cannot be held anyway; the room check refuses them.
  return t_Length > CEString::kMaxCapacity ? CEString::kMaxCapacity + 1 : static_cast<uint32_t>(t_Length);
}

}  // namespace

// These are references to the constant tables, not copies.
const unsigned char (&CEString::s_LowerCase)[256] = kLowerCase.map;
const unsigned char (&CEString::s_UpperCase)[256] = kUpperCase.map;

// No block is allocated; a null pointer goes together with capacity 0 and length 0.
CEString::CEString() : m_pBuffer(nullptr), m_Capacity(0), m_Length(0) {}

// Copies by stored length, so embedded NULs survive, unlike in copy assignment. The default
// constructor runs first because AssignBytes reads the capacity and may free the block.
CEString::CEString(const CEString& a_Other) : CEString() { AssignBytes(a_Other.m_pBuffer, a_Other.m_Length); }

// The block changes owner, and the source is left empty so that its destructor does not free it
// again.
CEString::CEString(CEString&& a_Other) noexcept
    : m_pBuffer(a_Other.m_pBuffer), m_Capacity(a_Other.m_Capacity), m_Length(a_Other.m_Length) {
  a_Other.Reset();
}

CEString::CEString(char a_Char, int32_t a_Count) : CEString() {
  // A count of 0 or less, or one that cannot be reserved, leaves the string empty and without a
  // block.
  if (a_Count <= 0 || !ReserveRoom(static_cast<uint32_t>(a_Count))) return;
  memset(m_pBuffer, a_Char, static_cast<uint32_t>(a_Count));
  SetLength(a_Count);
}

CEString::CEString(const char* a_pText) : CEString() { Assign(a_pText); }

CEString::CEString(const char* a_pText, int32_t a_Count) : CEString() {
  if (a_pText == nullptr || *a_pText == '\0' || a_Count < 0) return;
  // A count of 0 on non-empty text gives an empty string that does have a block, of capacity 35.
  if (a_Count == 0) {
    Reserve(0);
    return;
  }
  // Reserve before reading: a count that cannot be met reads nothing.
  if (!ReserveRoom(static_cast<uint32_t>(a_Count))) return;
  // Exactly a_Count bytes are copied, NULs included, so the caller must have that many readable.
  memcpy(m_pBuffer, a_pText, static_cast<uint32_t>(a_Count));
  SetLength(a_Count);
}

CEString::~CEString() { delete[] m_pBuffer; }

// Forgets the block without freeing it, for use once it has been deleted or handed to another
// string.
void CEString::Reset() {
  m_pBuffer = nullptr;
  m_Capacity = 0;
  m_Length = 0;
}

void CEString::Release() {
  delete[] m_pBuffer;
  Reset();
}

// The source is taken as a C string, so the copy ends at its first NUL. Assigning a string to
// itself works because AssignBytes tolerates a source inside its own block.
CEString& CEString::operator=(const CEString& a_Other) { return Assign(a_Other.m_pBuffer); }

CEString& CEString::operator=(CEString&& a_Other) noexcept {
  // Without this test a move to itself would delete the block and then keep the dangling pointer.
  if (this != &a_Other) {
    delete[] m_pBuffer;
    m_pBuffer = a_Other.m_pBuffer;
    m_Capacity = a_Other.m_Capacity;
    m_Length = a_Other.m_Length;
    a_Other.Reset();
  }
  return *this;
}

// A negative request means 16 more than the present capacity, 0 means at least 16, and a positive
// one means that many. Enough capacity already counts as success without reallocation. From
// capacity 35, Reserve(-1) wants 51 and gets 48 + 19 = 67.
int CEString::Reserve(int32_t a_Request) {
  uint64_t t_Wanted;
  if (a_Request < 0) {
    t_Wanted = uint64_t{m_Capacity} + 16;
  } else if (a_Request == 0) {
    if (m_Capacity >= 16) return 1;
    t_Wanted = 16;
  } else {
    if (static_cast<uint32_t>(a_Request) <= m_Capacity) return 1;
    t_Wanted = static_cast<uint32_t>(a_Request);
  }
  return ReserveRoom(t_Wanted) ? 1 : 0;
}

// Sizes are computed in 64 bits and checked against kMaxCapacity before any
// allocation, so no request can wrap into a short block.
bool CEString::ReserveRoom(uint64_t a_Wanted) {
  // Growing to at least one and a half times the length keeps repeated appends cheap. With length
  // 80 and 100 wanted, 120 is the larger; rounded down to 112 plus 19 it gives 131. Rounding loses
  // at most 15, so the result exceeds both figures by at least 4 and the old text fits even if
  // less was asked for.
  const uint64_t t_Grown = uint64_t{m_Length} * 3 / 2;
  const uint64_t t_Capacity = ((a_Wanted > t_Grown ? a_Wanted : t_Grown) & ~uint64_t{15}) + 19;
  if (t_Capacity > kMaxCapacity) return false;
  // The capacity does not count the terminating NUL, hence the extra byte.
  char* t_pBlock = new (std::nothrow) char[t_Capacity + 1];
  if (t_pBlock == nullptr) return false;
  if (m_Length > 0) {
    // Copies the text with its NUL, then clears the remaining bytes up to and including the one at
    // index t_Capacity.
    memcpy(t_pBlock, m_pBuffer, m_Length + 1);
    memset(t_pBlock + m_Length + 1, 0, t_Capacity - m_Length);
  } else {
    memset(t_pBlock, 0, t_Capacity + 1);
  }
  // The old block goes last, so each earlier return leaves the string as it was.
  delete[] m_pBuffer;
  m_pBuffer = t_pBlock;
  m_Capacity = static_cast<uint32_t>(t_Capacity);
  return true;
}

CEString& CEString::Assign(const char* a_pText) { return AssignBytes(a_pText, CountOf(a_pText)); }

CEString& CEString::AssignBytes(const char* a_pBytes, uint32_t a_Count) {
  // Assigning nothing frees the block, so pointers obtained from GetBuffer end here too.
  if (a_pBytes == nullptr || a_Count == 0) {
    Release();
    return *this;
  }
  // A source inside the own block is never longer than the capacity, so the
  // block does not move under it.
  if (a_Count > m_Capacity && !ReserveRoom(a_Count)) a_Count = m_Capacity;
  // A failed reservation cuts the new text to the old capacity. That is 0 when there was no block,
  // and then nothing can be stored.
  if (a_Count == 0) {
    Release();
    return *this;
  }
  // memmove, because the source may overlap the own text, as when a string is set to its own tail.
  memmove(m_pBuffer, a_pBytes, a_Count);
  m_pBuffer[a_Count] = '\0';
  m_Length = a_Count;
  return *this;
}

CEString& CEString::AssignWide(const char16_t* a_pText) {
  size_t t_Units = 0;
  while (a_pText != nullptr && a_pText[t_Units] != 0) ++t_Units;
  if (t_Units == 0) {
    Release();
    return *this;
  }
  // Each unit yields at most one byte, so four per unit is more than the loop can fill. If the
  // room cannot be had, the old text stays.
  if (uint64_t{t_Units} * 4 > m_Capacity && !ReserveRoom(uint64_t{t_Units} * 4)) return *this;
  uint32_t t_Length = 0;
  for (size_t i = 0; i < t_Units; ++i) {
    // Looking one unit ahead stays within the text, because the last unit is followed by the
    // terminating 0.
    const char16_t t_Unit = a_pText[i];
    // A surrogate pair is one character, which Windows-1252 cannot hold.
    if (t_Unit >= 0xD800 && t_Unit <= 0xDBFF && a_pText[i + 1] >= 0xDC00 && a_pText[i + 1] <= 0xDFFF) ++i;
    // A skipped pair reaches this point as its first half alone, so it leaves one '?' and not two.
    m_pBuffer[t_Length++] = ToCp1252(t_Unit);
  }
  m_pBuffer[t_Length] = '\0';
  m_Length = t_Length;
  return *this;
}

// The pointer holds until the string next reallocates or frees its block, and it is null if there
// is none. After writing through it, call ReleaseBuffer to bring the length up to date.
char* CEString::GetBuffer(int32_t a_Count) {
  if (a_Count >= 1 && static_cast<uint32_t>(a_Count) >= m_Capacity) Reserve(a_Count);
  return m_pBuffer;
}

// A negative length means the text is measured up to its first NUL; any other is set as given, cut
// to the capacity.
void CEString::ReleaseBuffer(int32_t a_Length) {
  if (a_Length < 0) {
    m_Length = GetCStrLength();
    return;
  }
  SetLength(a_Length);
}

uint32_t CEString::GetCStrLength() const {
  // The search is bounded by the capacity, since a caller writing through GetBuffer may have left
  // no NUL.
  return m_pBuffer == nullptr ? 0 : static_cast<uint32_t>(strnlen(m_pBuffer, m_Capacity));
}

void CEString::SetLength(int32_t a_Length) {
  if (m_pBuffer == nullptr || a_Length < 0) return;
  // A length at the full capacity still leaves the block's extra byte for the NUL. The length may
  // also grow here; the bytes in between are whatever the block holds.
  m_Length = static_cast<uint32_t>(a_Length) < m_Capacity ? static_cast<uint32_t>(a_Length) : m_Capacity;
  m_pBuffer[m_Length] = '\0';
}

// An index out of range gives NUL, which looks the same as a NUL stored in the text.
char CEString::GetAt(int32_t a_Index) const {
  if (a_Index < 0 || static_cast<uint32_t>(a_Index) >= m_Length) return '\0';
  return m_pBuffer[a_Index];
}

// An index past the end gives a pointer to the terminating NUL: index 10 in "abc" reads as an
// empty text, not as null.
const char* CEString::GetBufferAt(int32_t a_Index) const {
  if (a_Index < 0 || m_pBuffer == nullptr) return nullptr;
  return m_pBuffer + (static_cast<uint32_t>(a_Index) < m_Length ? static_cast<uint32_t>(a_Index) : m_Length);
}

CEString& CEString::Append(const char* a_pText) { return AppendBytes(a_pText, CountOf(a_pText)); }

CEString& CEString::Append(const CEString& a_Other) { return AppendBytes(a_Other.m_pBuffer, a_Other.m_Length); }

CEString& CEString::AppendBytes(const char* a_pBytes, uint32_t a_Count) {
  if (a_pBytes == nullptr || a_Count == 0) return *this;
  const uint64_t t_Length = uint64_t{m_Length} + a_Count;
  if (t_Length > m_Capacity) {
    // The source may be the own text; find it again in the new block.
    const bool t_Inside = m_pBuffer != nullptr && a_pBytes >= m_pBuffer && a_pBytes <= m_pBuffer + m_Length;
    const size_t t_Offset = t_Inside ? static_cast<size_t>(a_pBytes - m_pBuffer) : 0;
    // Unlike assignment, an append that finds no room adds nothing instead of a part.
    if (!ReserveRoom(t_Length)) return *this;
    if (t_Inside) a_pBytes = m_pBuffer + t_Offset;
  }
  memmove(m_pBuffer + m_Length, a_pBytes, a_Count);
  m_Length = static_cast<uint32_t>(t_Length);
  // The NUL is written, not copied: when a string is appended to itself, the first byte moved
  // overwrites the old one.
  m_pBuffer[m_Length] = '\0';
  return *this;
}

// On failure the text is unchanged and the answer is 0. A NUL counts as a character here and
// lengthens the string.
int CEString::AppendChar(char a_Char) {
  if (m_Length >= m_Capacity && !ReserveRoom(uint64_t{m_Length} + 1)) return 0;
  m_pBuffer[m_Length++] = a_Char;
  m_pBuffer[m_Length] = '\0';
  return 1;
}

CEString& CEString::operator+=(char a_Char) {
  AppendChar(a_Char);
  return *this;
}

CEString CEString::operator+(const CEString& a_Other) const {
  CEString t_Result(*this);
  t_Result.Append(a_Other);
  return t_Result;
}

CEString CEString::operator+(const char* a_pText) const {
  CEString t_Result(*this);
  t_Result.Append(a_pText);
  return t_Result;
}

int32_t CEString::InsertAt(char a_Char, int32_t a_Index) {
  if (a_Index < 0 || static_cast<uint32_t>(a_Index) > m_Length) return -1;
  // An empty string without a block has length and capacity 0, so it also reserves here before any
  // byte is moved. Failure returns the old length, while -1 is kept for a bad index.
  if (m_Length >= m_Capacity && !Reserve(-1)) return static_cast<int32_t>(m_Length);
  // The tail moves with its NUL: inserting at 1 in "abc" shifts three bytes, 'b', 'c' and the NUL.
  memmove(m_pBuffer + a_Index + 1, m_pBuffer + a_Index, m_Length - a_Index + 1);
  m_pBuffer[a_Index] = a_Char;
  return static_cast<int32_t>(++m_Length);
}

int32_t CEString::SetAt(char a_Char, int32_t a_Index) {
  if (a_Index < 0 || static_cast<uint32_t>(a_Index) > m_Length) return -1;
  // An index equal to the length appends; any smaller one overwrites in place.
  if (static_cast<uint32_t>(a_Index) == m_Length)
    AppendChar(a_Char);
  else
    m_pBuffer[a_Index] = a_Char;
  return static_cast<int32_t>(m_Length);
}

int32_t CEString::DeleteAt(int32_t a_Index) {
  if (a_Index < 0 || static_cast<uint32_t>(a_Index) >= m_Length) return -1;
  // The count covers the terminating NUL: deleting at 1 in "abc" moves two bytes, 'c' and the NUL.
  // The block is kept even when the text becomes empty.
  memmove(m_pBuffer + a_Index, m_pBuffer + a_Index + 1, m_Length - a_Index);
  return static_cast<int32_t>(--m_Length);
}

// At most length - 1 bytes are replaced, so a whole-text range keeps the
// last byte ("abcdef" at 0 for 6 gives "-f"); the range is also cut at the
// end of the text, so nothing past the NUL is touched.
int32_t CEString::ReplaceRange(int32_t a_Position, int32_t a_Count, char a_Char) {
  if (a_Position < 0 || static_cast<uint32_t>(a_Position) >= m_Length || a_Count < 1) return -1;
  // For "abcdef" at 1 for 3 with '-', the rest is 5 and the cut 3: 'b' becomes '-', three bytes
  // ("ef" and the NUL) move to index 2, and "a-ef" has length 4.
  const uint32_t t_Rest = m_Length - static_cast<uint32_t>(a_Position);
  uint32_t t_Cut = static_cast<uint32_t>(a_Count) < t_Rest ? static_cast<uint32_t>(a_Count) : t_Rest;
  if (t_Cut > m_Length - 1) t_Cut = m_Length - 1;
  // This happens for a text of one byte, where the limit above is 0; the byte is replaced and the
  // length stays 1.
  if (t_Cut == 0) t_Cut = 1;
  m_pBuffer[a_Position] = a_Char;
  memmove(m_pBuffer + a_Position + 1, m_pBuffer + a_Position + t_Cut, t_Rest - t_Cut + 1);
  m_Length -= t_Cut - 1;
  return static_cast<int32_t>(m_Length);
}

// Replaces a_Cut bytes at a_Position by the insert. The caller guarantees that the string has a
// block, that a_Position + a_Cut does not exceed the length and that the insert is not null;
// nothing here checks it, and the unsigned subtractions would wrap.
bool CEString::Splice(uint32_t a_Position, uint32_t a_Cut, const char* a_pInsert, uint32_t a_InsertLength) {
  const uint64_t t_Length = uint64_t{m_Length} - a_Cut + a_InsertLength;
  const uint32_t t_Tail = m_Length - a_Position - a_Cut;
  const bool t_Inside = a_pInsert >= m_pBuffer && a_pInsert < m_pBuffer + m_Capacity + 1;
  if (t_Length <= m_Capacity && !t_Inside) {
    // The tail has to move before the insert is copied, or a longer insert would overwrite it.
    memmove(m_pBuffer + a_Position + a_InsertLength, m_pBuffer + a_Position + a_Cut, t_Tail + 1);
    memcpy(m_pBuffer + a_Position, a_pInsert, a_InsertLength);
    m_Length = static_cast<uint32_t>(t_Length);
    return true;
  }
  // Build the result apart: the insert may be part of the own text.
  CEString t_Result;
  // When no room is found, the own text has not been touched yet.
  if (t_Length > 0 && !t_Result.ReserveRoom(t_Length)) return false;
  memcpy(t_Result.m_pBuffer, m_pBuffer, a_Position);
  memcpy(t_Result.m_pBuffer + a_Position, a_pInsert, a_InsertLength);
  memcpy(t_Result.m_pBuffer + a_Position + a_InsertLength, m_pBuffer + a_Position + a_Cut, t_Tail + 1);
  t_Result.m_Length = static_cast<uint32_t>(t_Length);
  *this = std::move(t_Result);
  return true;
}

int32_t CEString::Replace(const char* a_pFind, const char* a_pReplacement) {
  if (a_pFind == nullptr || *a_pFind == '\0' || m_Length == 0) return 0;
  // Copies: either text may be part of the own one, which the splices change.
  const CEString t_Find(a_pFind);
  const CEString t_Replacement(a_pReplacement);
  // A null or empty replacement removes the hits, but memcpy still needs a valid pointer.
  const char* t_pReplacement = t_Replacement.m_pBuffer != nullptr ? t_Replacement.m_pBuffer : "";
  int32_t t_Count = 0;
  // The search goes on behind the inserted text, so replacing "a" by "aa" ends: after a hit at 0
  // it continues at 2.
  for (int32_t t_Hit = Find(t_Find, 0); t_Hit >= 0;
       t_Hit = Find(t_Find, t_Hit + static_cast<int32_t>(t_Replacement.m_Length))) {
    // If a splice fails, the replacements already made stay and are the ones counted.
    if (!Splice(static_cast<uint32_t>(t_Hit), t_Find.m_Length, t_pReplacement, t_Replacement.m_Length)) break;
    ++t_Count;
  }
  return t_Count;
}

// Runs over the stored length, so bytes behind an embedded NUL are replaced too.
int32_t CEString::Replace(char a_Find, char a_Replacement) {
  int32_t t_Count = 0;
  for (uint32_t i = 0; i < m_Length; ++i) {
    if (m_pBuffer[i] == a_Find) {
      m_pBuffer[i] = a_Replacement;
      ++t_Count;
    }
  }
  return t_Count;
}

int32_t CEString::Remove(char a_Char) {
  // For a blank, trimming takes any white space off the ends, while the loop below drops blanks
  // alone: "\ta b\n" becomes "ab", but a tab between letters stays.
  Trim(a_Char);
  uint32_t t_Kept = 0;
  for (uint32_t i = 0; i < m_Length; ++i) {
    // Compacts in place; the write position is never ahead of the read position.
    if (m_pBuffer[i] != a_Char) m_pBuffer[t_Kept++] = m_pBuffer[i];
  }
  if (m_pBuffer != nullptr) {
    m_Length = t_Kept;
    m_pBuffer[m_Length] = '\0';
  }
  return static_cast<int32_t>(m_Length);
}

namespace {
// A blank stands for all white space; any other character stands for itself.
bool IsTrimmed(char a_Byte, char a_Char) { return a_Char == ' ' ? IsSpace(a_Byte) : a_Byte == a_Char; }
}  // namespace

CEString& CEString::TrimLeft(char a_Char) {
  uint32_t t_Skip = 0;
  while (t_Skip < m_Length && IsTrimmed(m_pBuffer[t_Skip], a_Char)) ++t_Skip;
  // If nothing remains, the block is freed instead of being kept with an empty text.
  if (t_Skip == m_Length) {
    Release();
  } else if (t_Skip > 0) {
    m_Length -= t_Skip;
    // The length is already reduced, so one more byte takes the NUL along.
    memmove(m_pBuffer, m_pBuffer + t_Skip, m_Length + 1);
  }
  return *this;
}

CEString& CEString::TrimRight(char a_Char) {
  uint32_t t_Length = m_Length;
  while (t_Length > 0 && IsTrimmed(m_pBuffer[t_Length - 1], a_Char)) --t_Length;
  if (t_Length == 0) {
    Release();
  } else if (t_Length < m_Length) {
    m_Length = t_Length;
    m_pBuffer[m_Length] = '\0';
  }
  return *this;
}

// Cutting the right end first leaves TrimLeft fewer bytes to move.
CEString& CEString::Trim(char a_Char) { return TrimRight(a_Char).TrimLeft(a_Char); }

void CEString::MakeLower() {
  // The cast to unsigned char matters where char is signed: bytes from 0x80 on would otherwise
  // index in front of the table.
  for (uint32_t i = 0; i < m_Length; ++i) m_pBuffer[i] = static_cast<char>(s_LowerCase[static_cast<unsigned char>(m_pBuffer[i])]);
}

void CEString::MakeUpper() {
  for (uint32_t i = 0; i < m_Length; ++i) m_pBuffer[i] = static_cast<char>(s_UpperCase[static_cast<unsigned char>(m_pBuffer[i])]);
}

CEString CEString::Reverse() const {
  CEString t_Result(*this);
  for (uint32_t i = 0; i < m_Length; ++i) t_Result.m_pBuffer[i] = m_pBuffer[m_Length - 1 - i];
  return t_Result;
}

// Each byte of the reversed text is followed by a random lower-case letter, so "abc" gives c, b
// and a at indices 0, 2 and 4 and a length of 6. The letters come from rand() and depend on its
// current state.
CEString CEString::ReverseInterleaved() const {
  CEString t_Result;
  if (m_Length == 0 || !t_Result.ReserveRoom(uint64_t{m_Length} * 2)) return t_Result;
  for (uint32_t i = 0; i < m_Length; ++i) {
    t_Result.m_pBuffer[2 * i] = m_pBuffer[m_Length - 1 - i];
    t_Result.m_pBuffer[2 * i + 1] = static_cast<char>('a' + rand() % 26);
  }
  t_Result.m_Length = m_Length * 2;
  t_Result.m_pBuffer[t_Result.m_Length] = '\0';
  return t_Result;
}

namespace {
// Substrings are C strings: they end at an embedded NUL.
CEString Substring(const char* a_pStart, uint32_t a_Count) {
  CEString t_Result;
  const size_t t_Length = strnlen(a_pStart, a_Count);
  // A count of 0, as from Mid(2, 0), would make the constructor reserve a block; this way the
  // result has none.
  if (t_Length > 0) t_Result = CEString(a_pStart, static_cast<int32_t>(t_Length));
  return t_Result;
}
}  // namespace

CEString CEString::Left(int32_t a_Count) const {
  if (a_Count <= 0 || m_Length == 0) return CEString();
  return Substring(m_pBuffer, static_cast<uint32_t>(a_Count) < m_Length ? static_cast<uint32_t>(a_Count) : m_Length);
}

CEString CEString::Mid(int32_t a_Start, int32_t a_Count) const {
  if (a_Start < 0 || static_cast<uint32_t>(a_Start) >= m_Length) return CEString();
  const uint32_t t_Rest = m_Length - static_cast<uint32_t>(a_Start);
  // A negative count means up to the end: Mid(2, -1) of "abcdef" is "cdef". Comparing with the
  // rest avoids adding start and count, which could overflow.
  const uint32_t t_Count = (a_Count < 0 || static_cast<uint32_t>(a_Count) > t_Rest) ? t_Rest : static_cast<uint32_t>(a_Count);
  return Substring(m_pBuffer + a_Start, t_Count);
}

CEString CEString::Right(int32_t a_Count) const {
  if (a_Count <= 0 || m_Length == 0) return CEString();
  const uint32_t t_Count = static_cast<uint32_t>(a_Count) < m_Length ? static_cast<uint32_t>(a_Count) : m_Length;
  return Substring(m_pBuffer + (m_Length - t_Count), t_Count);
}

int32_t CEString::Find(char a_Char, int32_t a_Start) const {
  if (m_Length == 0 || a_Start < 0 || static_cast<uint32_t>(a_Start) >= m_Length) return -1;
  // memchr covers the stored length, so this search also looks behind embedded NULs, which the
  // text search below does not.
  const void* t_pHit = memchr(m_pBuffer + a_Start, a_Char, m_Length - static_cast<uint32_t>(a_Start));
  return t_pHit == nullptr ? -1 : static_cast<int32_t>(static_cast<const char*>(t_pHit) - m_pBuffer);
}

int32_t CEString::Find(const char* a_pFind, int32_t a_Start) const {
  if (m_Length == 0 || a_pFind == nullptr || a_Start < 0 || static_cast<uint32_t>(a_Start) >= m_Length) return -1;
  // As strstr: an empty find is found where the search starts.
  if (*a_pFind == '\0') return a_Start;
  const char* t_pHit = strstr(m_pBuffer + a_Start, a_pFind);
  return t_pHit == nullptr ? -1 : static_cast<int32_t>(t_pHit - m_pBuffer);
}

// Both copies are lowered through the Windows-1252 table, so umlauts match too. Each byte maps to
// one byte, so the index also holds for the original text.
int32_t CEString::FindNoCase(const char* a_pFind) const {
  if (m_Length == 0 || a_pFind == nullptr) return -1;
  CEString t_Text(*this);
  CEString t_Find(a_pFind);
  t_Text.MakeLower();
  t_Find.MakeLower();
  // An empty search text has no block after the copy; passing "" makes it found at 0, as in Find.
  return t_Text.Find(t_Find.m_pBuffer != nullptr ? t_Find.m_pBuffer : "", 0);
}

int32_t CEString::FindOneOf(const char* a_pSet) const {
  if (m_Length == 0 || a_pSet == nullptr || *a_pSet == '\0') return -1;
  const char* t_pHit = strpbrk(m_pBuffer, a_pSet);
  return t_pHit == nullptr ? -1 : static_cast<int32_t>(t_pHit - m_pBuffer);
}

int32_t CEString::ReverseFind(char a_Char) const {
  // The counter runs one ahead of the index, so an unsigned loop can reach index 0 and still end.
  for (uint32_t i = m_Length; i > 0; --i) {
    if (m_pBuffer[i - 1] == a_Char) return static_cast<int32_t>(i - 1);
  }
  return -1;
}

int32_t CEString::ReverseFind(const char* a_pFind) const {
  const uint32_t t_FindLength = CountOf(a_pFind);
  if (m_Length == 0 || t_FindLength == 0 || t_FindLength > m_Length) return -1;
  // The last possible start is length minus search length: for "ab" in "abab" the first comparison
  // is at index 2 and hits. Bytes are compared, so NULs in the own text do not stop the search.
  for (uint32_t i = m_Length - t_FindLength + 1; i > 0; --i) {
    if (memcmp(m_pBuffer + i - 1, a_pFind, t_FindLength) == 0) return static_cast<int32_t>(i - 1);
  }
  return -1;
}

const char* CEString::StrPBrk(const char* a_pText, const char* a_pSet) {
  return (a_pText == nullptr || a_pSet == nullptr) ? nullptr : strpbrk(a_pText, a_pSet);
}

const char* CEString::StrStr(const char* a_pText, const char* a_pFind) {
  return (a_pText == nullptr || a_pFind == nullptr) ? nullptr : strstr(a_pText, a_pFind);
}

// Null and "" both equal an empty string.
bool CEString::Equals(const char* a_pText) const {
  if (m_Length == 0) return a_pText == nullptr || *a_pText == '\0';
  if (a_pText == nullptr || *a_pText == '\0') return false;
  return strcmp(m_pBuffer, a_pText) == 0;
}

namespace {
// _strnicmp over ASCII letters only, at most a_Count bytes.
bool EqualsFolded(const char* a_pLeft, const char* a_pRight, size_t a_Count) {
  for (size_t i = 0; i < a_Count; ++i) {
    if (FoldAscii(a_pLeft[i]) != FoldAscii(a_pRight[i])) return false;
    // Both bytes are NUL here, so the texts are equal and nothing behind their ends is read.
    if (a_pLeft[i] == '\0') return true;
  }
  return true;
}
}  // namespace

bool CEString::EqualsNoCase(const char* a_pText) const { return StartsWithNoCase(a_pText, INT32_MAX); }

bool CEString::StartsWithNoCase(const char* a_pText, int32_t a_Count) const {
  if (a_Count < 0) return false;
  const bool t_OtherEmpty = a_pText == nullptr || *a_pText == '\0';
  // If either side is empty, the answer is true when both are, whatever the count. With text on
  // both sides a count of 0 matches.
  if (m_Length == 0 || t_OtherEmpty) return m_Length == 0 && t_OtherEmpty;
  return EqualsFolded(m_pBuffer, a_pText, static_cast<size_t>(a_Count));
}

namespace {

// atol's reading (white space, one sign, digits, 0 without digits) of a
// 32-bit long: a_Value saturates instead of wrapping, and the answer says
// whether the number fitted.
bool ReadLong(const char* a_pText, int32_t& a_Value) {
  const char* t_p = a_pText;
  while (IsSpace(*t_p)) ++t_p;
  const bool t_Negative = *t_p == '-';
  if (*t_p == '-' || *t_p == '+') ++t_p;
  int64_t t_Value = 0;
  // Reading stops at the first non-digit without an error, so "12abc" gives 12 and "+-5" gives 0.
  for (; *t_p >= '0' && *t_p <= '9'; ++t_p) {
    t_Value = t_Value * 10 + (*t_p - '0');
    // Anything above 2^31 is pinned to 2^31 + 1, so later digits cannot overflow 64 bits. 2^31
    // itself must survive, because negated it is INT32_MIN and fits; the pinned value fits with
    // neither sign.
    if (t_Value > int64_t{INT32_MAX} + 1) t_Value = int64_t{INT32_MAX} + 2;
  }
  if (t_Negative) t_Value = -t_Value;
  const bool t_Fits = t_Value >= INT32_MIN && t_Value <= INT32_MAX;
  a_Value = static_cast<int32_t>(std::clamp<int64_t>(t_Value, INT32_MIN, INT32_MAX));
  return t_Fits;
}

}  // namespace

int32_t CEString::ToInt() const {
  int32_t t_Value = 0;
  if (m_Length != 0) ReadLong(m_pBuffer, t_Value);
  return t_Value;
}

// When the number does not fit, a_Value keeps its old content. Empty text and text without digits
// succeed with 0.
bool CEString::ToLongChecked(int32_t& a_Value) const {
  int32_t t_Value = 0;
  if (m_Length != 0 && !ReadLong(m_pBuffer, t_Value)) return false;
  a_Value = t_Value;
  return true;
}

int32_t CEString::ToLong() const { return ToInt(); }

float CEString::ToFloat() const {
  if (m_Length == 0) return 0.0f;
  double t_Value;
  {
    // strtod takes the decimal point from the current locale, so the scope is held just around the
    // call.
    platform::ClassicLocaleScope t_Scope;
    t_Value = strtod(m_pBuffer, nullptr);
  }
  // Rounding to nearest: only from 2^128 - 2^103 (half a unit above FLT_MAX)
  // on is the float infinite; just above FLT_MAX it is FLT_MAX. The cast
  // itself is not defined outside the float range, so the ends are set here.
  constexpr double kInfinityFrom = 0x1.ffffffp+127;
  // Infinities and NaN are left to the plain cast, which is defined for them.
  if (std::isfinite(t_Value) && std::fabs(t_Value) > FLT_MAX) {
    // For example, 3.5e38 lies beyond the limit and becomes infinite, and the sign is put back
    // afterwards.
    const float t_End = std::fabs(t_Value) >= kInfinityFrom ? HUGE_VALF : FLT_MAX;
    return t_Value < 0 ? -t_End : t_End;
  }
  return static_cast<float>(t_Value);
}

namespace {
// Number texts are formatted into 21 bytes, room for any 64-bit value.
constexpr size_t kNumberRoom = 21;
}  // namespace

CEString& CEString::SetNumber(int32_t a_Value) {
  char t_Text[kNumberRoom];
  snprintf(t_Text, sizeof t_Text, "%d", a_Value);
  return Assign(t_Text);
}

CEString& CEString::SetNumber(int64_t a_Value) {
  char t_Text[kNumberRoom];
  // The longest text is that of the smallest value, 20 characters with its sign, which fills the
  // buffer exactly with the NUL.
  snprintf(t_Text, sizeof t_Text, "%lld", static_cast<long long>(a_Value));
  return Assign(t_Text);
}

CEString& CEString::SetNumber(const void* a_pValue) {
  char t_Text[kNumberRoom];
  // How a pointer is written is up to the C library, so the text is not portable between
  // platforms.
  snprintf(t_Text, sizeof t_Text, "%p", a_pValue);
  return Assign(t_Text);
}

int CEString::Format(const char* a_pFormat, ...) {
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  const int t_Result = FormatV(a_pFormat, t_Args);
  va_end(t_Args);
  return t_Result;
}

// Uses up a_Args, so the caller must not read further arguments from it. A null format empties the
// string and returns -1.
int CEString::FormatV(const char* a_pFormat, va_list a_Args) {
  char t_Text[2048];
  int t_Result = -1;
  t_Text[0] = '\0';
  if (a_pFormat != nullptr) {
    platform::ClassicLocaleScope t_Scope;
    t_Result = vsnprintf(t_Text, sizeof t_Text, a_pFormat, a_Args);
  }
  if (t_Result < 0) t_Text[0] = '\0';
  // The text is complete in the local buffer before the own block changes, so arguments may point
  // into this string.
  Assign(t_Text);
  // vsnprintf reports the length it would have needed. For 3000 characters the string keeps the
  // first 2047 and the answer is -1, so -1 does not imply an empty string.
  return (t_Result < 0 || t_Result >= static_cast<int>(sizeof t_Text)) ? -1 : t_Result;
}
