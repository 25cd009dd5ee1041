/*
 * Switches a FreeType face between its charmaps and reports which one is current. Selection by
 * name looks the name up in a static table and passes the encoding on to the overload that calls
 * FreeType; encodingName reads the same table the other way. The current charmap is state of the
 * face itself, so other code that uses the same face sees the change.
 */
#include "renderer/fonts/FreeTypeCharmap.h"

#include <cstring>

#include "renderer/values/FreeTypeErrorText.h"

namespace {

struct NamedEncoding {
  FT_Encoding encoding;
  const char* name;
};

constexpr NamedEncoding kEncodings[] = {
    {FT_ENCODING_UNICODE, "Unicode"},
    {FT_ENCODING_MS_SYMBOL, "MS-symbol"},
    {FT_ENCODING_ADOBE_STANDARD, "AdobeStandardEncoding"},
    {FT_ENCODING_ADOBE_EXPERT, "MacExpertEncoding"},
    {FT_ENCODING_ADOBE_CUSTOM, "AdobeCustomEncoding"},
    {FT_ENCODING_ADOBE_LATIN_1, "Latin1"},
    {FT_ENCODING_APPLE_ROMAN, "MacRomanEncoding"},
    {FT_ENCODING_SJIS, "Shift-JIS"},
    {FT_ENCODING_PRC, "GB2312"},
    {FT_ENCODING_BIG5, "Big5"},
    {FT_ENCODING_WANSUNG, "Wansung"},
    {FT_ENCODING_JOHAB, "Johab"},
};

}  // namespace

int32_t FreeTypeCharmap::select(FT_Encoding a_Encoding) {
  if (m_Face == nullptr) {
    return kNoFace;
  }
  // The one place that writes m_LastError: a return of kNoFace or kUnknownMapping leaves the
  // earlier value standing.
  m_LastError = FT_Select_Charmap(m_Face, a_Encoding);
  return m_LastError;
}

int32_t FreeTypeCharmap::select(const char* a_pName) {
  if (m_Face == nullptr) {
    return kNoFace;
  }
  if (a_pName != nullptr && a_pName[0] != '\0') {
    for (const NamedEncoding& t_Row : kEncodings) {
      // The match is exact, so "unicode" ends in kUnknownMapping where "Unicode" selects.
      if (std::strcmp(t_Row.name, a_pName) == 0) {
        return select(t_Row.encoding);
      }
    }
  }
  return kUnknownMapping;
}

bool FreeTypeCharmap::isEncoding(FT_Encoding a_Encoding) const {
  return m_Face != nullptr && m_Face->charmap != nullptr && m_Face->charmap->encoding == a_Encoding;
}

const char* FreeTypeCharmap::encodingName() const {
  if (m_Face == nullptr || m_Face->charmap == nullptr) {
    return nullptr;
  }
  for (const NamedEncoding& t_Row : kEncodings) {
    if (t_Row.encoding == m_Face->charmap->encoding) {
      return t_Row.name;
    }
  }
  return nullptr;
}

const char* FreeTypeCharmap::errorText(int32_t a_Error) {
  switch (a_Error) {
    case kUnknownMapping:
      return "Unknown mapping";
    case kNoFace:
      return "Index out of range";
    default:
      return freeTypeErrorText(a_Error);
  }
}
