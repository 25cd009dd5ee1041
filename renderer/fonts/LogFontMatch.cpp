/*
 * Turns a logical font into the installed font that fontconfig ranks closest to it. The
 * constructor does the work: it builds a pattern from face name, weight, slant and pitch, has it
 * completed and matched, and copies file, family and face index out of the result. The matched
 * pattern is kept until the destructor because the substitution check walks its family names
 * later.
 */
#include "renderer/fonts/LogFontMatch.h"

#include "base/CCodePageConverter.h"

namespace {

// A name that fills all 32 units has no terminator, so the count bounds the loop. A failed
// conversion gives an empty name, which then asks for no family.
std::string faceName(const LOGFONTW& a_Font) {
  int32_t t_Units = 0;
  while (t_Units < 32 && a_Font.lfFaceName[t_Units] != 0) {
    ++t_Units;
  }
  CCodePageConverter::Text t_Name = CCodePageConverter::Ucs2ToUtf8(a_Font.lfFaceName, t_Units);
  return t_Name ? std::string(t_Name.get()) : std::string();
}

std::string patternText(FcPattern* a_pPattern, const char* a_pObject) {
  FcChar8* t_pValue = nullptr;
  if (FcPatternGetString(a_pPattern, a_pObject, 0, &t_pValue) != FcResultMatch || t_pValue == nullptr) {
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(t_pValue));
}

// fontconfig's rule for family names: ASCII letter case and blanks do not count.
bool sameFamily(const std::string& a_First, const char* a_pSecond) {
  // Blanks are skipped before the end is tested, so trailing ones do not count either: "Deja Vu "
  // equals "dejavu".
  auto t_Next = [](const char*& a_pText) {
    while (*a_pText == ' ') {
      ++a_pText;
    }
    const char t_Char = *a_pText;
    if (t_Char != '\0') {
      ++a_pText;
    }
    return t_Char >= 'A' && t_Char <= 'Z' ? static_cast<char>(t_Char - 'A' + 'a') : t_Char;
  };
  const char* t_pFirst = a_First.c_str();
  for (;;) {
    const char t_A = t_Next(t_pFirst);
    const char t_B = t_Next(a_pSecond);
    if (t_A != t_B) {
      return false;
    }
    if (t_A == '\0') {
      return true;
    }
  }
}

}  // namespace

LogFontMatch::LogFontMatch(const LOGFONTW& a_Font) : m_Requested(faceName(a_Font)) {
  FcPattern* t_pPattern = FcPatternCreate();
  if (t_pPattern == nullptr) {
    return;
  }
  if (!m_Requested.empty()) {
    FcPatternAddString(t_pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(m_Requested.c_str()));
  }
  // A weight of 0 states no wish and is left to fontconfig's defaults.
  if (a_Font.lfWeight > 0) {
    FcPatternAddInteger(t_pPattern, FC_WEIGHT, FcWeightFromOpenType(a_Font.lfWeight));
  }
  FcPatternAddInteger(t_pPattern, FC_SLANT, a_Font.lfItalic != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The pitch is in the low two bits; the family bits above are ignored.
  switch (a_Font.lfPitchAndFamily & 3) {
    case kFixedPitch:
      FcPatternAddInteger(t_pPattern, FC_SPACING, FC_MONO);
      break;
    case kVariablePitch:
      FcPatternAddInteger(t_pPattern, FC_SPACING, FC_PROPORTIONAL);
      break;
    default:
      break;
  }
  // FcFontMatch needs both substitutions done first, the configuration's rules before the defaults
  // that fill what is still unset.
  FcConfigSubstitute(nullptr, t_pPattern, FcMatchPattern);
  FcDefaultSubstitute(t_pPattern);
  FcResult t_Result = FcResultNoMatch;
  m_pMatch = FcFontMatch(nullptr, t_pPattern, &t_Result);
  FcPatternDestroy(t_pPattern);
  if (m_pMatch == nullptr) {
    return;
  }
  m_File = patternText(m_pMatch, FC_FILE);
  m_Family = patternText(m_pMatch, FC_FAMILY);
  if (FcPatternGetInteger(m_pMatch, FC_INDEX, 0, &m_Index) != FcResultMatch) {
    m_Index = 0;
  }
}

LogFontMatch::~LogFontMatch() {
  if (m_pMatch != nullptr) {
    FcPatternDestroy(m_pMatch);
  }
}

bool LogFontMatch::substituted() const {
  if (m_Requested.empty() || m_pMatch == nullptr) {
    return false;
  }
  // A family may go by several names (a localised one beside the English).
  FcChar8* t_pFamily = nullptr;
  // One equal name at any position is enough; the loop ends when fontconfig has no value at the
  // index.
  for (int i = 0; FcPatternGetString(m_pMatch, FC_FAMILY, i, &t_pFamily) == FcResultMatch; ++i) {
    if (sameFamily(m_Requested, reinterpret_cast<const char*>(t_pFamily))) {
      return false;
    }
  }
  return true;
}
