/*
 * Builds and reads a 256-entry table that turns single bytes of one code page into bytes of
 * another or into 16-bit units, and converts between UTF-8 and those units. Setting a pair stores
 * it and then calls BuildTable, which picks the Unicode form or the byte form and overwrites the
 * shared block. Convert and FindByte read the block as bytes, while UnicodeToByte and Utf8ToBytes
 * read it as units, so the pair set last decides which of them give meaningful results. The UTF-8
 * helpers and the name lookup use no table.
 */
#include "base/CCodePageConverter.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "base/CodePageTables.h"

namespace {

using namespace CodePageTables;

// Also the ordinary underscore, so '_' in converted text does not tell whether the source held one
// or a byte without a counterpart.
constexpr unsigned char kNoByte = '_';

// The Unicode form of a source: 0x00-0x7F from `low` (ASCII when null),
// 0x80-0xFF from `high` (0 when null).
struct UnicodeSource {
  // Each non-null pointer must lead to 128 units, since BuildUnicodeForm reads indexes 0 to 127 of
  // both.
  const char16_t* low;
  const char16_t* high;
};
// Indexed by identifier, 0 to 17; 4 (PDFDocEncoding) has no Unicode form.
constexpr UnicodeSource kUnicodeSources[] = {
    {nullptr, kWindows1252},  // 0
    {nullptr, kMacRoman},
    {kDosLow, kDos437},
    {kDosLow, kDos850},
    {nullptr, nullptr},  // 4: not used
    {nullptr, kWindows932},
    {nullptr, nullptr},  // 6 to 8: single bytes are ASCII only
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, kWindows1255},  // 9
    {nullptr, kWindows1256},
    {nullptr, kWindows1253},
    {nullptr, kWindows1254},
    {nullptr, kWindows1258},
    {nullptr, kWindows874},
    {nullptr, kWindows1250},
    {nullptr, kWindows1251},
    {nullptr, kWindows1257},  // 17
};

// Entries first..last of a byte pair set to one value.
struct ByteOverride {
  // The range is inclusive at both ends and needs first <= last: the length written is last -
  // first + 1.
  unsigned char first;
  unsigned char last;
  unsigned char value;
};

// A byte-to-byte pair of its own. Entries from `first` up are either copied
// from `bytes`, or the source character of each (`sourceUnits`, indexed from
// `first`) goes to its position in the target: an ASCII character to itself,
// any other to the byte 0x80-0xFF whose `targetHigh` unit it is, '_' when the
// target lacks it. The overrides come last.
struct BytePair {
  // Exactly one route is filled in: `bytes` for a ready table, or `sourceUnits` with `targetHigh`.
  // A null `bytes` is what selects the second, and either array must reach from `first` to entry
  // 255.
  int32_t source;
  int32_t target;
  int first;
  const unsigned char* bytes;
  const char16_t* sourceUnits;
  const char16_t* targetHigh;
  const ByteOverride* overrides;
  size_t overrideCount;
};

// DOS 850 stands for DOS 858 in these pairs: the euro sign, which 850 lacks,
// is at 0xD5.
constexpr ByteOverride kAnsiToDos858[] = {
    {0x80, 0x80, 0xD5}, {0x81, 0x81, 0x87}, {0x84, 0x84, 0x22}, {0x8D, 0x8D, 0xC8}, {0x8E, 0x8E, 0xC9},
    {0x8F, 0x8F, 0xCA}, {0x90, 0x90, 0xCB}, {0x91, 0x92, 0x27}, {0x93, 0x93, 0x22}, {0x95, 0x95, 0xFA},
    {0x96, 0x97, 0x2D}, {0x9D, 0x9E, 0xCD}, {0xA0, 0xA0, kNoByte},
};
// Keys are source bytes, values are target bytes. The last entry shows why they win over the
// search: 437 holds U+00A0 at 0xFF, which the search would place at 0xA0 in Windows 1252, but this
// pair wants '_'.
constexpr ByteOverride kDos437ToAnsi[] = {
    {0xD5, 0xD5, 0x80}, {0xDD, 0xDD, 0xA6}, {0xE2, 0xE2, 0xC3}, {0xE3, 0xE3, 0xF0}, {0xE4, 0xE4, 0xD3},
    {0xE5, 0xE5, 0xF3}, {0xE7, 0xE7, 0xF4}, {0xE8, 0xE8, 0xD6}, {0xE9, 0xE9, 0xC8}, {0xEA, 0xEA, 0xD9},
    {0xEB, 0xEB, 0xE4}, {0xEC, 0xEC, 0xF9}, {0xED, 0xED, 0xF6}, {0xEE, 0xEE, 0xE5}, {0xF5, 0xF5, 0xA7},
    {0xF9, 0xF9, 0x95}, {0xFF, 0xFF, kNoByte},
};
constexpr ByteOverride kDos437ToDos858[] = {{0xE6, 0xE6, kNoByte}, {0xFA, 0xFA, kNoByte}};
constexpr ByteOverride kDos858ToDos437[] = {{0xD3, 0xD3, 0x7C}, {0xE6, 0xE6, kNoByte}, {0xFA, 0xFA, kNoByte}};
// kDos850 has U+0131 at 0xD5, which Windows 1252 lacks, so the search alone would give '_'. The
// override makes 0xD5 the euro sign, at 0x80 in Windows 1252.
constexpr ByteOverride kDos858ToAnsi[] = {{0xD5, 0xD5, 0x80}, {0xFF, 0xFF, kNoByte}};
// The first entry turns 64 source bytes into zero bytes, so text converted with this pair can hold
// zeros before its end.
constexpr ByteOverride kEbcdic1141ToAnsi[] = {
    {0x00, 0x3F, 0x00}, {0x41, 0x41, 0x00}, {0xBC, 0xBC, 0xAF}, {0xFF, 0xFF, 0x00}};

// N is deduced from the array, which keeps overrideCount in step with the list. Only a pointer is
// kept, so the array must outlive the pair.
template <size_t N>
constexpr BytePair ByCharacter(int32_t a_Source, int32_t a_Target, int a_First, const char16_t* a_pSourceUnits,
                               const char16_t* a_pTargetHigh, const ByteOverride (&a_Overrides)[N]) {
  return {a_Source, a_Target, a_First, nullptr, a_pSourceUnits, a_pTargetHigh, a_Overrides, N};
}
constexpr BytePair ByTable(int32_t a_Source, int32_t a_Target, int a_First, const unsigned char* a_pBytes) {
  return {a_Source, a_Target, a_First, a_pBytes, nullptr, nullptr, nullptr, 0};
}

// A pair not listed here keeps the default of BuildByteForm. The EBCDIC rows start at 0x00 because
// their lower half is not ASCII either; the others leave the ASCII half alone.
const BytePair kBytePairs[] = {
    ByCharacter(CodePageAnsi, CodePagePca, 0x80, kWindows1252, kDos850, kAnsiToDos858),
    ByTable(CodePageAnsi, CodePagePdf, 0x80, kAnsiToPdf),
    ByCharacter(CodePagePc, CodePageAnsi, 0x80, kDos437, kWindows1252, kDos437ToAnsi),
    ByCharacter(CodePagePc, CodePagePca, 0x80, kDos437, kDos850, kDos437ToDos858),
    ByCharacter(CodePagePca, CodePagePc, 0x80, kDos850, kDos437, kDos858ToDos437),
    ByCharacter(CodePagePca, CodePageAnsi, 0x80, kDos850, kWindows1252, kDos858ToAnsi),
    ByTable(CodePageEbcdic, CodePageAnsi, 0x00, kEbcdicToAnsi),
    ByCharacter(CodePageEbcdicGerman, CodePageAnsi, 0x00, kEbcdic1141, kWindows1252, kEbcdic1141ToAnsi),
};

unsigned char PositionIn(const char16_t* a_pTargetHigh, char16_t a_Unit) {
  // Handles unit 0 too, so a zero in the target's table, meaning no character, can never match in
  // the search below.
  if (a_Unit < 0x80) return static_cast<unsigned char>(a_Unit);
  // Index 0 is byte 0x80: U+20AC is the first unit of Windows 1252, so it gives 0x80 + 0.
  for (int i = 0; i < 128; ++i) {
    if (a_pTargetHigh[i] == a_Unit) return static_cast<unsigned char>(0x80 + i);
  }
  return kNoByte;
}

// Entries below `first` are not written; the caller must have filled them already.
void ApplyBytePair(const BytePair& a_Pair, unsigned char* a_pEntries) {
  for (int i = a_Pair.first; i < 256; ++i) {
    a_pEntries[i] = a_Pair.bytes != nullptr ? a_Pair.bytes[i - a_Pair.first]
                                            : PositionIn(a_Pair.targetHigh, a_Pair.sourceUnits[i - a_Pair.first]);
  }
  // Has to follow the loop above, which would otherwise overwrite the overrides.
  for (size_t i = 0; i < a_Pair.overrideCount; ++i) {
    const ByteOverride& t_Override = a_Pair.overrides[i];
    // {0x91, 0x92, 0x27} sets 0x92 - 0x91 + 1 = 2 entries to an apostrophe.
    memset(a_pEntries + t_Override.first, t_Override.value, t_Override.last - t_Override.first + 1u);
  }
}

// Bytes of the UTF-8 sequence a lead byte starts, by the lead byte alone.
int SequenceLength(unsigned char a_Lead) {
  if (a_Lead < 0x80) return 1;
  // Continuation bytes 0x80-0xBF land here as well and count as 2; DecodeUtf8Char turns them away
  // before it asks for a length.
  if (a_Lead < 0xE0) return 2;
  if (a_Lead < 0xF0) return 3;
  return 4;
}

// The step over one character: its sequence length, or 0 when the text's
// zero byte comes first (a sequence cut short).
int StepOver(const char* a_pText) {
  const int t_Length = SequenceLength(static_cast<unsigned char>(*a_pText));
  // Testing the bytes in order and stopping at the first zero keeps the read inside the text: for
  // E2 82 00 the zero is found at i = 2.
  for (int i = 1; i < t_Length; ++i) {
    if (a_pText[i] == '\0') return 0;
  }
  return t_Length;
}

// Must agree with PutUtf8 for every unit, because Ucs2ToUtf8 sizes its buffer from this.
int Utf8Length(char16_t a_Unit) { return a_Unit < 0x80 ? 1 : a_Unit < 0x800 ? 2 : 3; }

// Writes no terminator and returns the position after the last byte, ready for the next unit.
// U+20AC gives 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, that is E2 82 AC.
char* PutUtf8(char16_t a_Unit, char* a_pOut) {
  if (a_Unit < 0x80) {
    *a_pOut++ = static_cast<char>(a_Unit);
  } else if (a_Unit < 0x800) {
    *a_pOut++ = static_cast<char>(0xC0 | (a_Unit >> 6));
    *a_pOut++ = static_cast<char>(0x80 | (a_Unit & 0x3F));
  } else {
    *a_pOut++ = static_cast<char>(0xE0 | (a_Unit >> 12));
    *a_pOut++ = static_cast<char>(0x80 | ((a_Unit >> 6) & 0x3F));
    *a_pOut++ = static_cast<char>(0x80 | (a_Unit & 0x3F));
  }
  return a_pOut;
}

// Names compared ignoring case, in this order; the first equal one counts.
struct NamedCodePage {
  const char* name;
  int32_t id;
};
constexpr NamedCodePage kNames[] = {
    {"CodePageAnsi", CodePageAnsi},
    {"CodePageMac", CodePageMac},
    {"CodePagePc", CodePagePc},
    {"CodePagePca", CodePagePca},
    {"CodePagePdf", CodePagePdf},
    {"CodePage932ShiftJIS", CodePage932ShiftJIS},
    {"CodePage949Hangul", CodePage949Hangul},
    {"CodePage936GB2312", CodePage936GB2312},
    {"CodePage950ChineseBIG5", CodePage950ChineseBIG5},
    {"CodePage1255Hebrew", CodePage1255Hebrew},
    {"CodePage1256Arabic", CodePage1256Arabic},
    {"CodePage1253Greek", CodePage1253Greek},
    {"CodePage1254Turkish", CodePage1254Turkish},
    {"CodePage1258Vietnamese", CodePage1258Vietnamese},
    {"CodePage874Thai", CodePage874Thai},
    {"CodePage1250EastEurope", CodePage1250EastEurope},
    {"CodePage1251Cyrillic", CodePage1251Cyrillic},
    {"CodePage1257Baltic", CodePage1257Baltic},
    {"CodePageUnicode", CodePageUnicode},
    {"CodePageIdentity", CodePageIdentity},
    {"CodePage1252Latin1", CodePage1252Latin1},
    {"CodePageUtf8", CodePageUtf8},
    {"CodePageUTF-8", CodePageUtf8},
};
// An array, not a pointer: CodePageFromName takes its length with sizeof.
constexpr char kPrefix[] = "CodePage";

}  // namespace

CCodePageConverter::CCodePageConverter() { Reset(); }

CCodePageConverter::CCodePageConverter(int32_t a_Source, int32_t a_Target) {
  // Allocates the block that the setters below write to. The source is set first, so a pair
  // (source, 0) may be built on the way; that never writes the upper half, which stays zero unless
  // the final pair has a Unicode form.
  Reset();
  SetSourceCodePage(a_Source);
  SetTargetCodePage(a_Target);
}

void CCodePageConverter::Reset() {
  m_Source = 0;
  m_Target = 0;
  // The block is allocated once and then reused, so a pointer from GetTable stays valid across
  // resets and pair changes.
  if (!m_pTable) m_pTable = std::make_unique<char16_t[]>(256);
  memset(m_pTable.get(), 0, 512);
  for (int i = 0; i < 256; ++i) Bytes()[i] = static_cast<unsigned char>(i);
}

void CCodePageConverter::SetCodePages(int32_t a_Source, int32_t a_Target) {
  if (a_Source == m_Source && a_Target == m_Target) return;
  // Both members must be stored before the build, which takes the pair from them.
  m_Source = a_Source;
  m_Target = a_Target;
  BuildTable();
}

void CCodePageConverter::BuildTable() {
  // Tested first because CodePageIdentity has no row in kUnicodeSources, and the byte form would
  // turn its upper half into '_'.
  if (m_Source == CodePageIdentity || m_Target == CodePageIdentity) {
    memset(m_pTable.get(), 0, 512);
    const bool t_Unicode = m_Source == CodePageUnicode || m_Target == CodePageUnicode;
    for (int i = 0; i < 256; ++i) {
      if (t_Unicode)
        m_pTable[i] = static_cast<char16_t>(i);
      else
        Bytes()[i] = static_cast<unsigned char>(i);
    }
    return;
  }
  // A source without a Unicode form, such as CodePagePdf or CodePageUnicode itself, falls through
  // to the byte form.
  if (m_Target == CodePageUnicode && BuildUnicodeForm()) return;
  BuildByteForm();
}

bool CCodePageConverter::BuildUnicodeForm() {
  // Rejects the source before anything is written, and keeps -1 or 18 from indexing outside the 18
  // rows.
  if (m_Source < 0 || m_Source >= static_cast<int32_t>(std::size(kUnicodeSources)) || m_Source == CodePagePdf)
    return false;
  const UnicodeSource& t_Source = kUnicodeSources[m_Source];
  for (int i = 0; i < 128; ++i) {
    m_pTable[i] = t_Source.low != nullptr ? t_Source.low[i] : static_cast<char16_t>(i);
    m_pTable[0x80 + i] = t_Source.high != nullptr ? t_Source.high[i] : 0;
  }
  return true;
}

void CCodePageConverter::BuildByteForm() {
  unsigned char* t_pEntries = Bytes();
  for (int i = 0; i < 256; ++i) t_pEntries[i] = static_cast<unsigned char>(i);
  // An equal pair keeps all 256 bytes, even for an identifier that is not known, such as (23, 23).
  if (m_Source == m_Target) return;
  // Default for the upper half; a listed pair then replaces it.
  memset(t_pEntries + 0x80, kNoByte, 128);
  for (const BytePair& t_Pair : kBytePairs) {
    if (t_Pair.source == m_Source && t_Pair.target == m_Target) ApplyBytePair(t_Pair, t_pEntries);
  }
}

char* CCodePageConverter::Convert(char* a_pBuffer, int32_t a_Length) const {
  if (a_pBuffer == nullptr) return nullptr;
  for (int32_t i = 0; i < a_Length; ++i) {
    // The cast to unsigned matters where char is signed: byte 0x80 would otherwise index entry
    // -128.
    a_pBuffer[i] = static_cast<char>(Bytes()[static_cast<unsigned char>(a_pBuffer[i])]);
  }
  return a_pBuffer;
}

unsigned char CCodePageConverter::FindByte(unsigned char a_Value) const {
  // Runs downwards so that the highest of several equal entries wins. A result of 0 can also mean
  // that byte 0 itself matched.
  for (int i = 255; i >= 0; --i) {
    if (Bytes()[i] == a_Value) return static_cast<unsigned char>(i);
  }
  return 0;
}

unsigned char CCodePageConverter::UnicodeToByte(char16_t a_Unit) const {
  if (a_Unit >= 0x80 && a_Unit <= 0x9F) return 0;
  // Answered without the table: U+00E9 gives 0xE9 even for Cyrillic, where that byte is another
  // letter.
  if (a_Unit < 0x100) return static_cast<unsigned char>(a_Unit);
  for (int i = 255; i >= 0; --i) {
    if (m_pTable[i] == a_Unit) return static_cast<unsigned char>(i);
  }
  return 0;
}

CCodePageConverter::Text CCodePageConverter::Utf8ToBytes(const char* a_pText) const {
  if (a_pText == nullptr || *a_pText == '\0') return nullptr;
  size_t t_Count = 0;
  // First pass: counts characters and rejects a sequence cut short before anything is allocated.
  for (const char* t_pAt = a_pText; *t_pAt != '\0'; ++t_Count) {
    const int t_Step = StepOver(t_pAt);
    if (t_Step == 0) return nullptr;
    t_pAt += t_Step;
  }
  // One byte for each character, whatever its UTF-8 length, plus the terminator.
  Text t_Result(new char[t_Count + 1]);
  const char* t_pAt = a_pText;
  for (size_t i = 0; i < t_Count; ++i) {
    const unsigned char t_Byte = UnicodeToByte(DecodeUtf8Char(t_pAt));
    // Covers both a failed decode, which gives unit 0, and a unit without a byte. The partial
    // result is released on return.
    if (t_Byte == 0) return nullptr;
    t_Result[i] = static_cast<char>(t_Byte);
    // Cannot be 0 here, since the first pass took the same steps.
    t_pAt += StepOver(t_pAt);
  }
  t_Result[t_Count] = '\0';
  return t_Result;
}

char16_t CCodePageConverter::DecodeUtf8Char(const char* a_pText, int32_t* a_pLength) {
  if (a_pText == nullptr) return 0;
  int32_t t_Dropped = 0;
  int32_t& t_Length = a_pLength != nullptr ? *a_pLength : t_Dropped;
  // Set before the tests, so each failure return below reports length 0. A terminating zero
  // reports 1, which tells it from a failure.
  t_Length = 0;
  const unsigned char* t_pBytes = reinterpret_cast<const unsigned char*>(a_pText);
  const unsigned char t_Lead = t_pBytes[0];
  if (t_Lead < 0x80) {
    t_Length = 1;
    return t_Lead;
  }
  if (t_Lead < 0xC0 || t_Lead >= 0xF0) return 0;
  // Proves that the bytes read below come before the terminator.
  const int t_Step = StepOver(a_pText);
  if (t_Step == 0) return 0;
  uint32_t t_Value;
  if (t_Step == 2)
    t_Value = ((t_Lead & 0x1Fu) << 6) + (t_pBytes[1] & 0x3Fu);
  else
    t_Value = (((uint32_t{t_Lead} << 6) + (t_pBytes[1] & 0x3Fu)) << 6) + (t_pBytes[2] & 0x3Fu);
  t_Length = t_Step;
  // The three-byte lead is not masked; the cast drops its extra bits. E2 82 AC adds up to 0xE20AC
  // and leaves 0x20AC.
  return static_cast<char16_t>(t_Value);
}

char16_t CCodePageConverter::DecodeUtf8Char(const char* a_pText) const { return DecodeUtf8Char(a_pText, nullptr); }

CCodePageConverter::Text CCodePageConverter::Ucs2CharToUtf8(char16_t a_Unit) {
  if (a_Unit == 0) return nullptr;
  return Ucs2ToUtf8(&a_Unit, 1);
}

CCodePageConverter::Text CCodePageConverter::Ucs2ToUtf8(const char16_t* a_pUnits, int32_t a_Count) {
  // A null pointer is accepted with count 0 and gives an empty string, not null.
  if (a_Count < 0 || (a_pUnits == nullptr && a_Count > 0)) return nullptr;
  size_t t_Bytes = 0;
  for (int32_t i = 0; i < a_Count; ++i) t_Bytes += Utf8Length(a_pUnits[i]);
  Text t_Result(new char[t_Bytes + 1]);
  char* t_pOut = t_Result.get();
  for (int32_t i = 0; i < a_Count; ++i) t_pOut = PutUtf8(a_pUnits[i], t_pOut);
  *t_pOut = '\0';
  return t_Result;
}

int32_t CCodePageConverter::CodePageFromName(CEString a_Name) {
  constexpr int32_t t_PrefixLength = sizeof(kPrefix) - 1;
  if (!a_Name.StartsWithNoCase(kPrefix, t_PrefixLength)) {
    // Tested only without the prefix, so "CodePageAscii" goes on to the table and finds nothing.
    if (a_Name.EqualsNoCase("Ascii")) return CodePageAnsi;
    // "Mac" becomes "CodePageMac"; an empty name becomes the bare prefix, which equals no entry.
    a_Name = CEString(kPrefix) + a_Name;
  }
  for (const NamedCodePage& t_Entry : kNames) {
    if (a_Name.EqualsNoCase(t_Entry.name)) return t_Entry.id;
  }
  return -1;
}
