// CCodePageConverter: single-byte text between a fixed set of code pages,
// through one 256-entry table built for a pair (source, target).
//
// The table is a block of 512 bytes read in one of two forms: the byte form
// (entry i is byte i of the block; the upper 256 bytes are unused and keep
// what they held) for byte-to-byte pairs, and the Unicode form (entry i is
// the 16-bit unit at bytes 2i and 2i+1) when the target is CodePageUnicode.
// Text is bytes in these code pages, never the process locale.
//
// The converter reports no errors: a pair without a table of its own maps
// ASCII to itself and every other byte to '_'; a unit without a byte gives 0.
#pragma once

#include <cstdint>
#include <memory>

#include "base/CEString.h"

enum CodePageId : int32_t {
  CodePageAnsi = 0,
  CodePage1252Latin1 = 0,
  CodePageMac = 1,
  CodePagePc = 2,
  CodePagePca = 3,
  CodePagePdf = 4,
  CodePage932ShiftJIS = 5,
  CodePage949Hangul = 6,
  CodePage936GB2312 = 7,
  CodePage950ChineseBIG5 = 8,
  CodePage1255Hebrew = 9,
  CodePage1256Arabic = 10,
  CodePage1253Greek = 11,
  CodePage1254Turkish = 12,
  CodePage1258Vietnamese = 13,
  CodePage874Thai = 14,
  CodePage1250EastEurope = 15,
  CodePage1251Cyrillic = 16,
  CodePage1257Baltic = 17,
  CodePageUnicode = 18,
  CodePageUtf8 = 19,
  CodePageEbcdic = 20,
  CodePageEbcdicGerman = 21,
  CodePageIdentity = 22,
};

class CCodePageConverter {
 public:
  // Text results are new zero-terminated byte strings, or null.
  using Text = std::unique_ptr<char[]>;

  CCodePageConverter();
  CCodePageConverter(int32_t a_Source, int32_t a_Target);
  ~CCodePageConverter() = default;
  CCodePageConverter(const CCodePageConverter&) = delete;
  CCodePageConverter& operator=(const CCodePageConverter&) = delete;

  // Pair (0, 0) and the byte identity, without building a table.
  void Reset();
  // Rebuilds the table when the pair changes; the same pair again keeps it.
  void SetCodePages(int32_t a_Source, int32_t a_Target);
  void SetSourceCodePage(int32_t a_Source) { SetCodePages(a_Source, m_Target); }
  void SetTargetCodePage(int32_t a_Target) { SetCodePages(m_Source, a_Target); }
  void BuildTable();
  int32_t GetSourceCodePage() const { return m_Source; }
  int32_t GetTargetCodePage() const { return m_Target; }

  // Entry a_Index of the byte form and of the Unicode form; the latter is the
  // UCS-2 value of a source byte for a pair whose target is CodePageUnicode.
  unsigned char GetByteEntry(unsigned char a_Index) const { return Bytes()[a_Index]; }
  char16_t GetUnicodeEntry(unsigned char a_Index) const { return m_pTable[a_Index]; }
  // The whole block of 512 bytes.
  const unsigned char* GetTable() const { return Bytes(); }

  // Replaces the first a_Length bytes in place by their byte-form entries.
  char* Convert(char* a_pBuffer, int32_t a_Length) const;
  // The highest byte whose byte-form entry is a_Value; 0 when none.
  unsigned char FindByte(unsigned char a_Value) const;
  // The source byte of a UCS-2 unit; 0 for a unit without one. Units below
  // U+0100 give their own low byte whatever the code page, U+0080-U+009F 0.
  unsigned char UnicodeToByte(char16_t a_Unit) const;
  // Zero-terminated UTF-8 text as bytes of the source code page; null when
  // the text is empty, malformed, ends inside a sequence, or holds a
  // character that the table lacks or that lies beyond U+FFFF.
  Text Utf8ToBytes(const char* a_pText) const;

  // One UTF-8 sequence of one to three bytes, read up to its terminating
  // zero at most; overlong forms are accepted, continuation bytes are not
  // tested. A four-byte lead, a continuation byte or a sequence cut short by
  // the zero gives 0 with length 0. A null text gives 0, the length untouched.
  static char16_t DecodeUtf8Char(const char* a_pText, int32_t* a_pLength);
  char16_t DecodeUtf8Char(const char* a_pText) const;
  // Every unit is encoded alone: surrogates become three-byte sequences each.
  static Text Ucs2CharToUtf8(char16_t a_Unit);  // null for unit 0
  static Text Ucs2ToUtf8(const char16_t* a_pUnits, int32_t a_Count);
  // The identifier of a name (see the name table in the source), -1 for none.
  static int32_t CodePageFromName(CEString a_Name);

 private:
  unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(m_pTable.get()); }
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(m_pTable.get()); }
  bool BuildUnicodeForm();
  void BuildByteForm();

  // 256 units, that is the 512-byte block.
  std::unique_ptr<char16_t[]> m_pTable;
  int32_t m_Source = 0;
  int32_t m_Target = 0;
};
