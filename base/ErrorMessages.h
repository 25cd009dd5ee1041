// The error-message table: the texts of the error numbers that error states
// hold, in German and in English. Each row reads "<number>::<text>".
#pragma once

#include <cstdint>

enum class ErrorLanguage { kEnglish, kGerman };

// The rows of a language in ascending order of their numbers, ended by null.
const char* const* GetErrorMessageTable(ErrorLanguage a_Language);
int32_t GetErrorMessageCount(ErrorLanguage a_Language);

// The text behind the "::" of the first row with that number; null when the
// language has no row for it.
const char* FindErrorMessage(int32_t a_Number, ErrorLanguage a_Language);

// German for the language name "German" exactly, else English.
ErrorLanguage ErrorLanguageForName(const char* a_pLanguageName);
// The user's language from LC_ALL, LC_MESSAGES and LANG (the first that is
// set and not empty): German when its language code is "de".
ErrorLanguage ErrorLanguageFromEnvironment();
