/*
 * Translates glyph names to Unicode values or Mac Roman codes, and Mac Roman codes to Unicode.
 * Both name lookups share one binary search, which needs its table sorted by name in byte order. A
 * null or unknown name gives 0.
 */
#include "renderer/fonts/GlyphNames.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct GlyphNameUnicode {
  const char* name;
  char16_t unicode;
};

struct GlyphNameCode {
  const char* name;
  uint8_t code;
};

#include "renderer/fonts/GlyphTables.inc"

// strcmp compares as unsigned char, the tables' byte order.
template <typename Row, size_t N>
const Row* findName(const Row (&a_Table)[N], const char* a_pName) {
  const Row* t_pEnd = a_Table + N;
  const Row* t_pRow = std::lower_bound(
      a_Table, t_pEnd, a_pName, [](const Row& a_Row, const char* a_pKey) { return std::strcmp(a_Row.name, a_pKey) < 0; });
  return t_pRow != t_pEnd && std::strcmp(t_pRow->name, a_pName) == 0 ? t_pRow : nullptr;
}

}  // namespace

char16_t unicodeForGlyphName(const char* a_pName) {
  if (a_pName == nullptr) {
    return 0;
  }
  // The search starts at the second character, so ".notdef" stays whole. The test for an empty
  // name keeps it from starting behind the terminator.
  const char* t_pDot = a_pName[0] != '\0' ? std::strchr(a_pName + 1, '.') : nullptr;
  const std::string t_Base = t_pDot != nullptr ? std::string(a_pName, t_pDot) : std::string(a_pName);
  const GlyphNameUnicode* t_pRow = findName(kAdobeGlyphList, t_Base.c_str());
  return t_pRow != nullptr ? t_pRow->unicode : 0;
}

uint8_t macRomanCodeForGlyphName(const char* a_pName) {
  if (a_pName == nullptr) {
    return 0;
  }
  const GlyphNameCode* t_pRow = findName(kMacRomanGlyphNames, a_pName);
  return t_pRow != nullptr ? t_pRow->code : 0;
}

uint32_t macRomanToUnicode(uint32_t a_Code) {
  // The table holds the upper half alone: 0x80 reads entry 0.
  return a_Code >= 128 && a_Code <= 255 ? kMacRomanUpperHalf[a_Code - 128] : a_Code;
}
