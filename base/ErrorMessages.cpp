/*
 * Both language tables are expanded from one list, which is included twice under different macros,
 * so the rows keep one order and their numbers need no second upkeep. Lookups walk the chosen
 * table from its first row to the closing null.
 */
#include "base/ErrorMessages.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/CLocaleInfo.h"

namespace {

// The number is turned into text and joined to its message, which gives rows such as "17::...".
// Rows marked as English only expand to nothing here and so are missing from this table.
const char* const kGerman[] = {
#define ERROR_ROW(a_Number, a_German, a_English) #a_Number "::" a_German,
#define ERROR_ROW_ENGLISH(a_Number, a_English)
#include "base/ErrorMessages.def"
#undef ERROR_ROW
#undef ERROR_ROW_ENGLISH
    nullptr};

const char* const kEnglish[] = {
#define ERROR_ROW(a_Number, a_German, a_English) #a_Number "::" a_English,
#define ERROR_ROW_ENGLISH(a_Number, a_English) #a_Number "::" a_English,
#include "base/ErrorMessages.def"
#undef ERROR_ROW
#undef ERROR_ROW_ENGLISH
    nullptr};

// The number in front of a row's "::", read as the C library's atoi reads it.
int32_t RowNumber(const char* a_pRow) {
  // Reading stops at the first character that is no digit, so "17::No access" gives 17. A minus
  // sign is not read, so a negative number finds no row.
  int32_t t_Number = 0;
  for (const char* p = a_pRow; *p >= '0' && *p <= '9'; ++p) t_Number = t_Number * 10 + (*p - '0');
  return t_Number;
}

}  // namespace

const char* const* GetErrorMessageTable(ErrorLanguage a_Language) {
  return a_Language == ErrorLanguage::kGerman ? kGerman : kEnglish;
}

int32_t GetErrorMessageCount(ErrorLanguage a_Language) {
  // One less than the array size, because the closing null is not a row.
  return a_Language == ErrorLanguage::kGerman ? static_cast<int32_t>(std::size(kGerman) - 1)
                                              : static_cast<int32_t>(std::size(kEnglish) - 1);
}

const char* FindErrorMessage(int32_t a_Number, ErrorLanguage a_Language) {
  for (const char* const* t_ppRow = GetErrorMessageTable(a_Language); *t_ppRow != nullptr; ++t_ppRow) {
    if (RowNumber(*t_ppRow) != a_Number) continue;
    const char* t_pSeparator = strstr(*t_ppRow, "::");
    return t_pSeparator != nullptr ? t_pSeparator + 2 : nullptr;
  }
  return nullptr;
}

ErrorLanguage ErrorLanguageForName(const char* a_pLanguageName) {
  return (a_pLanguageName != nullptr && strcmp(a_pLanguageName, "German") == 0) ? ErrorLanguage::kGerman
                                                                                : ErrorLanguage::kEnglish;
}

ErrorLanguage ErrorLanguageFromEnvironment() {
  return ErrorLanguageForName(CLocaleInfo::LanguageNameOf(CLocaleInfo::LanguageLocaleName()));
}
