/*
 * Checks the error-message table through its public functions: single texts, the shape and
 * numbering of all rows, and the choice of language. The lookup cases compare whole texts in both
 * languages, while the table walk reads the raw rows up to the closing null, so a fault in the
 * lookup and a fault in the data show up separately. The language cases set environment variables
 * of the running process before each call.
 */
#include "base/ErrorMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

// Rows that the library raises itself, as bytes.
struct TextCase {
  int32_t number;
  // Null in either text means that the language must have no row for the number.
  const char* german;
  const char* english;
};

// The last rows cover the misses: 920 exists in English only, 146 and 26 lie in gaps between
// ranges, and -1 and 2001 lie outside the table. In the German texts a hex escape ends at the
// first character that is no hex digit, so a new text with a letter from a to f after one needs a
// split literal.
constexpr TextCase kTexts[] = {
    {0, "Vorgang ist erfolgreich beendet", "All operations completed successfully"},
    {2, "Property kann nicht gelesen werden", "Property cannot be read"},
    {3, "Property kann nicht veraendert werden", "Property is not writable"},
    {17, "Kein Zugriff auf Tracedatei", "No access to tracefile"},
    {29, "Ungueltiges Funktionsargument", "Invalid argument"},
    {47, "Uebergebener Ruegabepuffer ist zu klein", "Given buffer too small"},
    {99, "Ungueltiger Propertyname", "Invalid property name"},
    {117, "Internetfunktionen (wininet.dll) nicht gefunden", "Internetfunctions (wininet.dll) not found"},
    {118, "Verzeichnisfehler", "Directory error"},
    {120, "Kann Datei nicht loeschen", "Can't delete file"},
    {121, "Dateifehler", "File error"},
    {136, "Ung\xFCltige Feldl\xE4nge", "Invalid field length"},
    {198, "Es ist eine unerwartete Ausnahme aufgetreten", "exception occured"},
    {701, "Unterschiede gefunden:\n%s", "Differences found:\n%s"},
    {920, nullptr, "Internal error"},
    {146, nullptr, nullptr},
    {26, nullptr, nullptr},
    {-1, nullptr, nullptr},
    {2001, nullptr, nullptr},
};

// Turns null into a printable mark, since a std::string must not be built from a null pointer; two
// misses then compare equal.
std::string Bytes(const char* a_pText) { return a_pText != nullptr ? a_pText : "<none>"; }

TEST(ErrorMessagesTest, TextsAreTheBytesOfTheirRows) {
  for (const TextCase& t_Case : kTexts) {
    EXPECT_EQ(Bytes(FindErrorMessage(t_Case.number, ErrorLanguage::kGerman)), Bytes(t_Case.german)) << t_Case.number;
    EXPECT_EQ(Bytes(FindErrorMessage(t_Case.number, ErrorLanguage::kEnglish)), Bytes(t_Case.english))
        << t_Case.number;
  }
  // Index and number agree here only because the rows start at 0 and run without a gap up to 25.
  EXPECT_STREQ(GetErrorMessageTable(ErrorLanguage::kEnglish)[17], "17::No access to tracefile");
}

// Both tables: the row counts, ascending unique numbers, and the numbers
// themselves; 920 is the English table's alone.
TEST(ErrorMessagesTest, TablesHaveTheirRowsInAscendingOrder) {
  EXPECT_EQ(GetErrorMessageCount(ErrorLanguage::kGerman), 414);
  EXPECT_EQ(GetErrorMessageCount(ErrorLanguage::kEnglish), 415);
  std::set<int> t_Numbers[2];
  for (ErrorLanguage t_Language : {ErrorLanguage::kGerman, ErrorLanguage::kEnglish}) {
    const char* const* t_ppRows = GetErrorMessageTable(t_Language);
    // Starts below 0 so that the row numbered 0 passes the ascending check.
    int t_Previous = -1;
    int32_t t_Count = 0;
    for (; t_ppRows[t_Count] != nullptr; ++t_Count) {
      const char* t_pRow = t_ppRows[t_Count];
      const char* t_pSeparator = strstr(t_pRow, "::");
      // These two stop the test on failure, because the code below builds a string from the row's
      // start to the separator.
      ASSERT_NE(t_pSeparator, nullptr) << t_pRow;
      ASSERT_GT(t_pSeparator, t_pRow) << t_pRow;
      const int t_Number = std::atoi(t_pRow);
      // The round trip admits only plain decimal numbers: "017::" would give "17" and fail against
      // "017".
      EXPECT_EQ(std::to_string(t_Number), std::string(t_pRow, t_pSeparator)) << t_pRow;
      EXPECT_GT(t_Number, t_Previous) << t_pRow;
      EXPECT_NE(t_pSeparator[2], '\0') << t_pRow;
      t_Previous = t_Number;
      // The enumerators serve as indexes: 0 for English, 1 for German.
      t_Numbers[static_cast<int>(t_Language)].insert(t_Number);
    }
    EXPECT_EQ(t_Count, GetErrorMessageCount(t_Language));
  }
  // The numbers the product family shares, as ranges of consecutive rows.
  constexpr std::pair<int, int> kRanges[] = {
      {0, 25},    {27, 121},  {123, 145}, {147, 176}, {181, 206},   {250, 256},   {260, 274},
      {300, 303}, {305, 338}, {340, 349}, {401, 407}, {409, 411},   {451, 451},   {500, 515},
      {600, 606}, {650, 682}, {691, 702}, {750, 761}, {764, 765},   {851, 870},   {872, 885},
      {890, 890}, {910, 922}, {924, 924}, {926, 926}, {1000, 1000}, {2000, 2000},
  };
  std::set<int> t_Expected;
  for (const auto& [t_First, t_Last] : kRanges) {
    for (int t_Number = t_First; t_Number <= t_Last; ++t_Number) t_Expected.insert(t_Number);
  }
  EXPECT_EQ(t_Numbers[static_cast<int>(ErrorLanguage::kEnglish)], t_Expected);
  // Must follow the English comparison, which still needs 920; what remains is the German set of
  // 414 numbers.
  t_Expected.erase(920);
  EXPECT_EQ(t_Numbers[static_cast<int>(ErrorLanguage::kGerman)], t_Expected);
}

TEST(ErrorMessagesTest, LanguageComesFromTheNameOrTheEnvironment) {
  EXPECT_EQ(ErrorLanguageForName("German"), ErrorLanguage::kGerman);
  EXPECT_EQ(ErrorLanguageForName("german"), ErrorLanguage::kEnglish);
  EXPECT_EQ(ErrorLanguageForName(nullptr), ErrorLanguage::kEnglish);

  // An empty LC_ALL is passed over, but "C" counts as set and hides a German LANG. "den_XX" shows
  // that the whole language code must match, not just its first two letters.
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    ErrorLanguage language;
  } t_Cases[] = {
      {nullptr, nullptr, nullptr, ErrorLanguage::kEnglish},
      {nullptr, nullptr, "de_DE.UTF-8", ErrorLanguage::kGerman},
      {nullptr, nullptr, "de", ErrorLanguage::kGerman},
      {nullptr, nullptr, "de_AT@euro", ErrorLanguage::kGerman},
      {nullptr, nullptr, "den_XX", ErrorLanguage::kEnglish},
      {nullptr, "en_GB.UTF-8", "de_DE", ErrorLanguage::kEnglish},
      {"", "de_CH", "en_US", ErrorLanguage::kGerman},
      {"C", "de_DE", "de_DE", ErrorLanguage::kEnglish},
      {"de_DE", "en_US", "en_US", ErrorLanguage::kGerman},
  };
  for (const auto& t_Case : t_Cases) {
    const std::pair<const char*, const char*> t_Variables[] = {
        {"LC_ALL", t_Case.all}, {"LC_MESSAGES", t_Case.messages}, {"LANG", t_Case.lang}};
    for (const auto& [t_pName, t_pValue] : t_Variables) {
      if (t_pValue != nullptr) {
        setenv(t_pName, t_pValue, 1);
      } else {
        // Null has to remove the variable, or a value from the previous case or the caller's
        // environment would decide the result.
        unsetenv(t_pName);
      }
    }
    EXPECT_EQ(ErrorLanguageFromEnvironment(), t_Case.language)
        << Bytes(t_Case.all) << " " << Bytes(t_Case.messages) << " " << Bytes(t_Case.lang);
  }
}

}  // namespace
