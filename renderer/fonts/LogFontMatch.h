// A logical font matched to an installed font file through fontconfig: the
// face name as family, the weight, italic as slant, and fixed or variable
// pitch as spacing.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

#include "renderer/include/ZubRendererLogFont.h"

class LogFontMatch {
 public:
  explicit LogFontMatch(const LOGFONTW& a_Font);
  ~LogFontMatch();
  LogFontMatch(const LogFontMatch&) = delete;
  LogFontMatch& operator=(const LogFontMatch&) = delete;

  // The best match, ready for cairo; null when fontconfig found none.
  FcPattern* pattern() const { return m_pMatch; }
  const std::string& file() const { return m_File; }
  int index() const { return m_Index; }
  // The face name as UTF-8, and the family of the match.
  const std::string& requestedFamily() const { return m_Requested; }
  const std::string& family() const { return m_Family; }
  // Whether another family stands in for the one asked for.
  bool substituted() const;

 private:
  FcPattern* m_pMatch = nullptr;
  std::string m_File;
  int m_Index = 0;
  std::string m_Requested;
  std::string m_Family;
};
