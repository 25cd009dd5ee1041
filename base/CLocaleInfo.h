// CLocaleInfo: the number, date and time conventions of the user's locale,
// and the locale's English language name, which decides whether a thread
// reads the German error texts.
//
// On this system the facts come from the C library's data for the locale the
// environment names (LC_ALL, LC_* and LANG), the language from LC_ALL,
// LC_MESSAGES and LANG in that order; the ANSI code page is 1252.
#pragma once

#include <cstdint>

#include "base/CEString.h"
#include "platform/SystemFacts.h"

class CLocaleInfo {
 public:
  // The defaults, SetDefaults(49, 0), then the user's locale.
  CLocaleInfo();
  // The defaults and SetDefaults(country, selector); nothing is read.
  CLocaleInfo(uint32_t a_Country, int32_t a_Selector);
  virtual ~CLocaleInfo() = default;

  // Germany (49, 0), Switzerland (41, 0), Austria (43, 0), Great Britain
  // (44, 1); any other pair changes nothing.
  void SetDefaults(uint32_t a_Country, int32_t a_Selector);
  void Read();
  // The fields from locale facts and a language name (the part of Read that
  // does not ask the system).
  void Apply(const platform::LocaleFacts& a_Facts, const char* a_pLanguageName);
  void Trace() const;

  // The English name of the language of a locale name such as "de_DE.UTF-8";
  // empty when it is not known.
  static const char* LanguageNameOf(const char* a_pLocaleName);
  // The locale name that decides the language: LC_ALL, LC_MESSAGES, LANG.
  static const char* LanguageLocaleName();

  // The text of one of the locale values of the trace (the Windows names,
  // "LOCALE_SDECIMAL"); empty for a value this system has no source for.
  CEString GetLocaleText(const char* a_pType) const;
  int32_t GetLocaleNumber(const char* a_pType) const;

  uint32_t GetCodePage() const { return m_CodePage; }
  uint32_t GetCountryCode() const { return m_CountryCode; }
  char GetDecimalSeparator() const { return m_DecimalSeparator; }
  char GetThousandSeparator() const { return m_ThousandSeparator; }
  char GetDateSeparator() const { return m_DateSeparator; }
  char GetTimeSeparator() const { return m_TimeSeparator; }
  int32_t GetUse24Hours() const { return m_Use24Hours; }
  int32_t GetLeadingZero() const { return m_LeadingZero; }
  int32_t GetDateOrder() const { return m_DateOrder; }
  const CEString& GetLanguageName() const { return m_LanguageName; }
  int32_t UsesGermanLanguage() const { return m_LanguageName.Equals("German") ? 1 : 0; }

 private:
  uint32_t m_CodePage = 0;
  uint32_t m_CountryCode = 49;
  char m_DecimalSeparator = ',';
  char m_ThousandSeparator = '.';
  char m_DateSeparator = '.';
  char m_TimeSeparator = ':';
  int32_t m_Use24Hours = 1;
  int32_t m_LeadingZero = 1;
  int32_t m_DateOrder = 1;
  CEString m_LanguageName;
  // What the locale answered, for the locale values of the trace.
  platform::LocaleFacts m_Facts;
  bool m_FactsRead = false;
};
