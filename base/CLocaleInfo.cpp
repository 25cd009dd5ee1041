/*
 * Collects the conventions of a locale (separators, clock, date order, language name) and serves
 * them as single members, as named values and as a trace. An object starts from built-in defaults;
 * Read then fetches the facts of the environment's locale, turns UTF-8 texts into Windows-1252 and
 * hands them to Apply, which overwrites what the facts supply. The named values live in one table
 * whose rows carry a small reader function, shared by GetLocaleText and Trace. Defaults have to be
 * set before facts are applied, and the texts converted before that too, because Apply takes
 * single bytes from them.
 */
#include "base/CLocaleInfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CCodePageConverter.h"
#include "base/CError.h"
#include "base/COsVersionInfo.h"
#include "base/Utility.h"
#include "platform/SystemError.h"

namespace {

// The id of the user's default locale, which the warning names when that
// locale cannot be loaded.
constexpr int kUserDefaultLocale = 1024;

// A strftime format split into its conversion letters and the first literal
// character behind the first conversion (the separator).
struct FormatShape {
  // Letters in order of appearance, without flags: "%-d.%m.%Y" gives "dmY". DateOrderOf relies on
  // this order.
  std::string m_Conversions;
  // Stays 0 when nothing but spaces follows the first conversion, as in "%d %m %Y".
  char m_Separator = 0;
};

// Works in two passes, so that the splitting below never meets an unmodified composite: "%D" first
// becomes "%m/%d/%y" and then yields the letters "mdy" and the separator '/'.
FormatShape ShapeOf(const std::string& a_Format) {
  // The composite conversions stand for their parts.
  std::string t_Text;
  for (size_t t_i = 0; t_i < a_Format.size(); ++t_i) {
    // A '%' at the very end has no letter behind it. It is copied as it is, and the second pass
    // then drops it, so it counts neither as a conversion nor as a separator.
    if (a_Format[t_i] != '%' || t_i + 1 >= a_Format.size()) {
      t_Text += a_Format[t_i];
      continue;
    }
    // The increment consumes the letter together with its '%'. In "%%" the second sign is
    // therefore not mistaken for the start of another conversion.
    const char t_C = a_Format[++t_i];
    switch (t_C) {
      case 'T': t_Text += "%H:%M:%S"; break;
      case 'R': t_Text += "%H:%M"; break;
      case 'r': t_Text += "%I:%M:%S %p"; break;
      case 'D': t_Text += "%m/%d/%y"; break;
      case 'F': t_Text += "%Y-%m-%d"; break;
      default: t_Text += '%'; t_Text += t_C;
    }
  }
  FormatShape t_Shape;
  for (size_t t_i = 0; t_i < t_Text.size(); ++t_i) {
    if (t_Text[t_i] != '%') {
      // Literals before the first conversion are ignored, and so are spaces, so "%d. %m. %Y"
      // yields '.'. Once a separator is set, later literals do not replace it: "%H:%M.%S" keeps
      // ':'.
      if (!t_Shape.m_Conversions.empty() && t_Shape.m_Separator == 0 && t_Text[t_i] != ' ') {
        t_Shape.m_Separator = t_Text[t_i];
      }
      continue;
    }
    // Flags and modifiers ("%-d", "%Ey") belong to the letter behind them.
    while (t_i + 1 < t_Text.size() && std::strchr("-_0^#EO", t_Text[t_i + 1]) != nullptr) ++t_i;
    // The bounds check covers a text that ends in a bare '%' or in flags alone; nothing is added
    // then.
    if (t_i + 1 < t_Text.size()) t_Shape.m_Conversions += t_Text[++t_i];
  }
  return t_Shape;
}

// True when at least one of the letters occurs; the letters are alternatives, not a sequence.
bool Has(const FormatShape& a_Shape, const char* a_pLetters) {
  return a_Shape.m_Conversions.find_first_of(a_pLetters) != std::string::npos;
}

// 0 month-day-year, 1 day-month-year, 2 year-month-day; -1 when unknown.
int32_t DateOrderOf(const FormatShape& a_Shape) {
  // These are positions in the list of conversion letters, so comparing them compares the order of
  // the fields, whatever literals stand between them.
  const size_t t_Day = a_Shape.m_Conversions.find_first_of("de");
  const size_t t_Month = a_Shape.m_Conversions.find_first_of("mbBh");
  const size_t t_Year = a_Shape.m_Conversions.find_first_of("yYCG");
  // A format without a year can still be ordered, but day and month are both needed. Apply keeps
  // its earlier order on -1.
  if (t_Day == std::string::npos || t_Month == std::string::npos) return -1;
  // The year matters only when it comes before both others: "Ymd" has positions 0, 1 and 2 and
  // gives 2. "dmY" falls through to the day-month comparison and gives 1, "mdy" gives 0.
  if (t_Year != std::string::npos && t_Year < t_Day && t_Year < t_Month) return 2;
  return t_Day < t_Month ? 1 : 0;
}

// Maps the language part of a locale name to the English name of the language.
struct LanguageRow {
  const char* m_pCode;
  const char* m_pName;
};

// Codes are matched whole and with case, so the order of the rows has no effect. The two locale
// names without a language, "C" and "POSIX", count as English.
constexpr LanguageRow s_Languages[] = {
    {"de", "German"},  {"en", "English"},    {"fr", "French"}, {"it", "Italian"}, {"es", "Spanish"},
    {"nl", "Dutch"},   {"pt", "Portuguese"}, {"pl", "Polish"}, {"cs", "Czech"},   {"da", "Danish"},
    {"sv", "Swedish"}, {"fi", "Finnish"},    {"nb", "Norwegian"}, {"no", "Norwegian"}, {"C", "English"},
    {"POSIX", "English"},
};

// The facts a locale value is read from.
struct Source {
  // Both members are references, so a Source must not outlive the object and the facts it was
  // built from. The facts are passed separately because Trace may supply ones that are not the
  // object's own.
  const CLocaleInfo& m_Info;
  const platform::LocaleFacts& m_Facts;
};

CEString Text(const std::string& a_Text) { return CEString(a_Text.c_str()); }

// A negative number stands for "no value" and becomes the empty text, whereas 0 is a real value
// and is written out. Readers pass -1 on purpose to get the empty text.
CEString Number(int a_Value) {
  CEString t_Text;
  if (a_Value >= 0) t_Text.SetNumber(static_cast<int32_t>(a_Value));
  return t_Text;
}

// A separator of 0 means there is none, so it becomes an empty text rather than a text holding a
// NUL.
CEString Char(char a_C) { return a_C == 0 ? CEString() : CEString(a_C, 1); }

// Answers with three states: "1", "0", or empty when the format has neither kind of letter. The
// yes letters win if both occur. For the century, "%d.%m.%Y" gives "1" and "%d.%m.%y" gives "0".
CEString Flag(const std::string& a_Format, const char* a_pYes, const char* a_pNo) {
  const FormatShape t_Shape = ShapeOf(a_Format);
  if (Has(t_Shape, a_pYes)) return CEString("1");
  if (Has(t_Shape, a_pNo)) return CEString("0");
  return CEString();
}

using Reader = CEString (*)(const Source&);

// Which systems have a value: always, (a) identifier at least 1 and not 4,
// (b) at least 2 and not 4, (c) at least 2 and none of 4, 5, 6.
enum Condition { kAlways, kA, kB, kC };

// One named value: how it is looked up, on which systems Trace lists it and how its text is made.
struct LocaleValue {
  // The lookup key of FindValue and also the label in the trace.
  const char* m_pName;
  uint32_t m_Type;  // the Windows number, for the warning
  // Tested by Trace alone; GetLocaleText reads a value whatever the system is.
  Condition m_Condition;
  Reader m_Read;  // null: this system has no source
};

// A name of the locale's day or month lists. The locale's days start with
// Sunday, the list's with Monday; the list's thirteenth month has no source.
#define NAME_ROW(label, type, member, index) \
  { label, type, kAlways, [](const Source& s) { return Text(s.m_Facts.member[index]); } }

// Trace prints the rows in this order. Facts counted from 1 are shifted by their readers: a
// measurement of 1 becomes "0" and 2 becomes "1", while 0 gives an empty text. For the first
// weekday, Sunday (1) becomes (1 + 5) % 7 = 6 and Monday (2) becomes 0. Separators, date order,
// code page and language name come from the object, the other values from the facts.
const LocaleValue s_Values[] = {
    {"LOCALE_ILANGUAGE", 0x1, kAlways, nullptr},
    {"LOCALE_SLANGUAGE", 0x2, kAlways, [](const Source& s) { return s.m_Info.GetLanguageName(); }},
    {"LOCALE_SENGLANGUAGE", 0x1001, kAlways, [](const Source& s) { return s.m_Info.GetLanguageName(); }},
    {"LOCALE_SABBREVLANGNAME", 0x3, kAlways, nullptr},
    {"LOCALE_SNATIVELANGNAME", 0x4, kAlways, nullptr},
    {"LOCALE_ICOUNTRY", 0x5, kAlways, [](const Source& s) { return Text(s.m_Facts.dialingPrefix); }},
    {"LOCALE_SCOUNTRY", 0x6, kAlways, [](const Source& s) { return Text(s.m_Facts.countryName); }},
    {"LOCALE_SENGCOUNTRY", 0x1002, kAlways, nullptr},
    {"LOCALE_SABBREVCTRYNAME", 0x7, kAlways, nullptr},
    {"LOCALE_SNATIVECTRYNAME", 0x8, kAlways, [](const Source& s) { return Text(s.m_Facts.countryName); }},
    {"LOCALE_IDEFAULTLANGUAGE", 0x9, kAlways, nullptr},
    {"LOCALE_IDEFAULTCOUNTRY", 0xA, kAlways, [](const Source& s) { return Text(s.m_Facts.dialingPrefix); }},
    {"LOCALE_IDEFAULTCODEPAGE", 0xB, kAlways, nullptr},
    {"LOCALE_IDEFAULTANSICODEPAGE", 0x1004, kAlways,
     [](const Source& s) { return Number(static_cast<int>(s.m_Info.GetCodePage())); }},
    {"LOCALE_IDEFAULTMACCODEPAGE", 0x1011, kA, nullptr},
    {"LOCALE_SLIST", 0xC, kAlways, nullptr},
    {"LOCALE_IMEASURE", 0xD, kAlways,
     [](const Source& s) { return Number(s.m_Facts.measurement > 0 ? s.m_Facts.measurement - 1 : -1); }},
    {"LOCALE_SDECIMAL", 0xE, kAlways, [](const Source& s) { return Text(s.m_Facts.decimalPoint); }},
    {"LOCALE_STHOUSAND", 0xF, kAlways, [](const Source& s) { return Text(s.m_Facts.thousandsSep); }},
    {"LOCALE_SGROUPING", 0x10, kAlways, [](const Source& s) { return Text(s.m_Facts.grouping); }},
    {"LOCALE_IDIGITS", 0x11, kAlways, nullptr},
    {"LOCALE_ILZERO", 0x12, kAlways, nullptr},
    {"LOCALE_INEGNUMBER", 0x1010, kAlways, nullptr},
    {"LOCALE_SNATIVEDIGITS", 0x13, kAlways, nullptr},
    {"LOCALE_SCURRENCY", 0x14, kAlways, [](const Source& s) { return Text(s.m_Facts.currencySymbol); }},
    {"LOCALE_SINTLSYMBOL", 0x15, kAlways, [](const Source& s) { return Text(s.m_Facts.intlCurrencySymbol); }},
    {"LOCALE_SMONDECIMALSEP", 0x16, kAlways, [](const Source& s) { return Text(s.m_Facts.monDecimalPoint); }},
    {"LOCALE_SMONTHOUSANDSEP", 0x17, kAlways, [](const Source& s) { return Text(s.m_Facts.monThousandsSep); }},
    {"LOCALE_SMONGROUPING", 0x18, kAlways, [](const Source& s) { return Text(s.m_Facts.monGrouping); }},
    {"LOCALE_ICURRDIGITS", 0x19, kAlways, [](const Source& s) { return Number(s.m_Facts.fracDigits); }},
    {"LOCALE_IINTLCURRDIGITS", 0x1A, kAlways, [](const Source& s) { return Number(s.m_Facts.intlFracDigits); }},
    {"LOCALE_ICURRENCY", 0x1B, kAlways, nullptr},
    {"LOCALE_INEGCURR", 0x1C, kAlways, nullptr},
    {"LOCALE_SDATE", 0x1D, kAlways, [](const Source& s) { return Char(s.m_Info.GetDateSeparator()); }},
    {"LOCALE_STIME", 0x1E, kAlways, [](const Source& s) { return Char(s.m_Info.GetTimeSeparator()); }},
    {"LOCALE_SSHORTDATE", 0x1F, kAlways, [](const Source& s) { return Text(s.m_Facts.dateFormat); }},
    {"LOCALE_SLONGDATE", 0x20, kAlways, nullptr},
    {"LOCALE_STIMEFORMAT", 0x1003, kAlways, [](const Source& s) { return Text(s.m_Facts.timeFormat); }},
    {"LOCALE_IDATE", 0x21, kAlways, [](const Source& s) { return Number(s.m_Info.GetDateOrder()); }},
    {"LOCALE_ILDATE", 0x22, kAlways, nullptr},
    {"LOCALE_ITIME", 0x23, kAlways, [](const Source& s) { return Flag(s.m_Facts.timeFormat, "Hk", "Il"); }},
    {"LOCALE_ITIMEMARKPOSN", 0x1005, kAlways, nullptr},
    {"LOCALE_ICENTURY", 0x24, kAlways, [](const Source& s) { return Flag(s.m_Facts.dateFormat, "YCG", "y"); }},
    {"LOCALE_ITLZERO", 0x25, kAlways, [](const Source& s) { return Flag(s.m_Facts.timeFormat, "HI", "kl"); }},
    {"LOCALE_IDAYLZERO", 0x26, kAlways, [](const Source& s) { return Flag(s.m_Facts.dateFormat, "d", "e"); }},
    {"LOCALE_IMONLZERO", 0x27, kAlways, [](const Source& s) { return Flag(s.m_Facts.dateFormat, "m", "bBh"); }},
    {"LOCALE_S1159", 0x28, kAlways, [](const Source& s) { return Text(s.m_Facts.amText); }},
    {"LOCALE_S2359", 0x29, kAlways, [](const Source& s) { return Text(s.m_Facts.pmText); }},
    {"LOCALE_ICALENDARTYPE", 0x1009, kAlways, nullptr},
    {"LOCALE_IOPTIONALCALENDAR", 0x100B, kAlways, nullptr},
    // The locale counts 1 for Sunday; the list counts 0 for Monday.
    {"LOCALE_IFIRSTDAYOFWEEK", 0x100C, kAlways,
     [](const Source& s) { return Number(s.m_Facts.firstWeekday > 0 ? (s.m_Facts.firstWeekday + 5) % 7 : -1); }},
    {"LOCALE_IFIRSTWEEKOFYEAR", 0x100D, kAlways, nullptr},
    NAME_ROW("LOCALE_SDAYNAME1", 0x2A, dayNames, 1),
    NAME_ROW("LOCALE_SDAYNAME2", 0x2B, dayNames, 2),
    NAME_ROW("LOCALE_SDAYNAME3", 0x2C, dayNames, 3),
    NAME_ROW("LOCALE_SDAYNAME4", 0x2D, dayNames, 4),
    NAME_ROW("LOCALE_SDAYNAME5", 0x2E, dayNames, 5),
    NAME_ROW("LOCALE_SDAYNAME6", 0x2F, dayNames, 6),
    NAME_ROW("LOCALE_SDAYNAME7", 0x30, dayNames, 0),
    NAME_ROW("LOCALE_SABBREVDAYNAME1", 0x31, abbrevDayNames, 1),
    NAME_ROW("LOCALE_SABBREVDAYNAME2", 0x32, abbrevDayNames, 2),
    NAME_ROW("LOCALE_SABBREVDAYNAME3", 0x33, abbrevDayNames, 3),
    NAME_ROW("LOCALE_SABBREVDAYNAME4", 0x34, abbrevDayNames, 4),
    NAME_ROW("LOCALE_SABBREVDAYNAME5", 0x35, abbrevDayNames, 5),
    NAME_ROW("LOCALE_SABBREVDAYNAME6", 0x36, abbrevDayNames, 6),
    NAME_ROW("LOCALE_SABBREVDAYNAME7", 0x37, abbrevDayNames, 0),
    NAME_ROW("LOCALE_SMONTHNAME1", 0x38, monthNames, 0),
    NAME_ROW("LOCALE_SMONTHNAME2", 0x39, monthNames, 1),
    NAME_ROW("LOCALE_SMONTHNAME3", 0x3A, monthNames, 2),
    NAME_ROW("LOCALE_SMONTHNAME4", 0x3B, monthNames, 3),
    NAME_ROW("LOCALE_SMONTHNAME5", 0x3C, monthNames, 4),
    NAME_ROW("LOCALE_SMONTHNAME6", 0x3D, monthNames, 5),
    NAME_ROW("LOCALE_SMONTHNAME7", 0x3E, monthNames, 6),
    NAME_ROW("LOCALE_SMONTHNAME8", 0x3F, monthNames, 7),
    NAME_ROW("LOCALE_SMONTHNAME9", 0x40, monthNames, 8),
    NAME_ROW("LOCALE_SMONTHNAME10", 0x41, monthNames, 9),
    NAME_ROW("LOCALE_SMONTHNAME11", 0x42, monthNames, 10),
    NAME_ROW("LOCALE_SMONTHNAME12", 0x43, monthNames, 11),
    {"LOCALE_SMONTHNAME13", 0x100E, kAlways, nullptr},
    NAME_ROW("LOCALE_SABBREVMONTHNAME1", 0x44, abbrevMonthNames, 0),
    NAME_ROW("LOCALE_SABBREVMONTHNAME2", 0x45, abbrevMonthNames, 1),
    NAME_ROW("LOCALE_SABBREVMONTHNAME3", 0x46, abbrevMonthNames, 2),
    NAME_ROW("LOCALE_SABBREVMONTHNAME4", 0x47, abbrevMonthNames, 3),
    NAME_ROW("LOCALE_SABBREVMONTHNAME5", 0x48, abbrevMonthNames, 4),
    NAME_ROW("LOCALE_SABBREVMONTHNAME6", 0x49, abbrevMonthNames, 5),
    NAME_ROW("LOCALE_SABBREVMONTHNAME7", 0x4A, abbrevMonthNames, 6),
    NAME_ROW("LOCALE_SABBREVMONTHNAME8", 0x4B, abbrevMonthNames, 7),
    NAME_ROW("LOCALE_SABBREVMONTHNAME9", 0x4C, abbrevMonthNames, 8),
    NAME_ROW("LOCALE_SABBREVMONTHNAME10", 0x4D, abbrevMonthNames, 9),
    NAME_ROW("LOCALE_SABBREVMONTHNAME11", 0x4E, abbrevMonthNames, 10),
    NAME_ROW("LOCALE_SABBREVMONTHNAME12", 0x4F, abbrevMonthNames, 11),
    {"LOCALE_SABBREVMONTHNAME13", 0x100F, kAlways, nullptr},
    {"LOCALE_SPOSITIVESIGN", 0x50, kAlways, [](const Source& s) { return Text(s.m_Facts.positiveSign); }},
    {"LOCALE_SNEGATIVESIGN", 0x51, kAlways, [](const Source& s) { return Text(s.m_Facts.negativeSign); }},
    {"LOCALE_IPOSSIGNPOSN", 0x52, kAlways, [](const Source& s) { return Number(s.m_Facts.positiveSignPosn); }},
    {"LOCALE_INEGSIGNPOSN", 0x53, kAlways, [](const Source& s) { return Number(s.m_Facts.negativeSignPosn); }},
    {"LOCALE_IPOSSYMPRECEDES", 0x54, kAlways, [](const Source& s) { return Number(s.m_Facts.positiveCsPrecedes); }},
    {"LOCALE_IPOSSEPBYSPACE", 0x55, kAlways, [](const Source& s) { return Number(s.m_Facts.positiveSepBySpace); }},
    {"LOCALE_INEGSYMPRECEDES", 0x56, kAlways, [](const Source& s) { return Number(s.m_Facts.negativeCsPrecedes); }},
    {"LOCALE_INEGSEPBYSPACE", 0x57, kAlways, [](const Source& s) { return Number(s.m_Facts.negativeSepBySpace); }},
    {"LOCALE_FONTSIGNATURE", 0x58, kAlways, nullptr},
    {"LOCALE_SISO639LANGNAME", 0x59, kB, [](const Source& s) { return Text(s.m_Facts.languageAbbrev); }},
    {"LOCALE_SISO3166CTRYNAME", 0x5A, kB, [](const Source& s) { return Text(s.m_Facts.countryAbbrev); }},
    {"LOCALE_IDEFAULTEBCDICCODEPAGE", 0x1012, kC, nullptr},
    {"LOCALE_IPAPERSIZE", 0x100A, kC, nullptr},
    {"LOCALE_SENGCURRNAME", 0x1007, kB, nullptr},
    {"LOCALE_SNATIVECURRNAME", 0x1008, kB, nullptr},
    {"LOCALE_SYEARMONTH", 0x1006, kB, nullptr},
    {"LOCALE_SSORTNAME", 0x1013, kB, nullptr},
    {"LOCALE_IDIGITSUBSTITUTION", 0x1014, kC, nullptr},
};

#undef NAME_ROW

// The locale's texts in Windows-1252, as every text of the trace is; a
// character that code page lacks becomes '?'.
std::string AnsiText(const std::string& a_Utf8) {
  bool t_Plain = true;
  // The cast is needed where char is signed: a byte such as 0xC3 would be negative there and pass
  // as less than 0x80.
  for (char t_C : a_Utf8) t_Plain = t_Plain && static_cast<unsigned char>(t_C) < 0x80;
  // ASCII bytes mean the same in both encodings, so such texts need no converter.
  if (t_Plain) return a_Utf8;
  // Built once, when the first text with a non-ASCII byte arrives, and then reused for later
  // texts.
  static const CCodePageConverter s_Ansi(CodePageAnsi, CodePageUnicode);
  // The whole text is tried first. A null result leads to the loop below, which converts one
  // character at a time and so loses only those that have no counterpart.
  if (const CCodePageConverter::Text t_pBytes = s_Ansi.Utf8ToBytes(a_Utf8.c_str())) return t_pBytes.get();
  std::string t_Text;
  for (size_t t_i = 0; t_i < a_Utf8.size();) {
    int32_t t_Length = 0;
    const char16_t t_Unit = CCodePageConverter::DecodeUtf8Char(a_Utf8.c_str() + t_i, &t_Length);
    // A byte of 0 marks a character without a counterpart as well as a sequence that could not be
    // decoded; both end up as '?'.
    const unsigned char t_Byte = t_Length > 0 ? s_Ansi.UnicodeToByte(t_Unit) : 0;
    t_Text += t_Byte != 0 ? static_cast<char>(t_Byte) : '?';
    // Moves on by at least one byte, otherwise an undecodable sequence would keep the loop in
    // place forever. A three-byte character that has no counterpart advances by 3 and leaves a
    // single '?'.
    t_i += t_Length > 0 ? static_cast<size_t>(t_Length) : 1;
  }
  return t_Text;
}

// Converts the texts in place and must run once per set of facts, since a second run would read
// Windows-1252 bytes as UTF-8. The codeset member is left unchanged, so it does not tell whether
// the conversion has been done.
void ToAnsi(platform::LocaleFacts& a_Facts) {
  // Single texts are gathered by address so that one loop can rewrite them; the name lists follow
  // as arrays. A new fact that can hold non-ASCII text has to be added here, or it stays in UTF-8.
  std::string* const t_Texts[] = {
      &a_Facts.decimalPoint,   &a_Facts.thousandsSep,   &a_Facts.dateFormat,      &a_Facts.timeFormat,
      &a_Facts.timeFormatAmPm, &a_Facts.amText,         &a_Facts.pmText,          &a_Facts.countryName,
      &a_Facts.currencySymbol, &a_Facts.intlCurrencySymbol, &a_Facts.monDecimalPoint, &a_Facts.monThousandsSep,
      &a_Facts.positiveSign,   &a_Facts.negativeSign,   &a_Facts.languageName,
  };
  for (std::string* t_pText : t_Texts) *t_pText = AnsiText(*t_pText);
  for (std::string& t_Name : a_Facts.dayNames) t_Name = AnsiText(t_Name);
  for (std::string& t_Name : a_Facts.abbrevDayNames) t_Name = AnsiText(t_Name);
  for (std::string& t_Name : a_Facts.monthNames) t_Name = AnsiText(t_Name);
  for (std::string& t_Name : a_Facts.abbrevMonthNames) t_Name = AnsiText(t_Name);
}

bool Applies(Condition a_Condition, int32_t a_OsId) {
  switch (a_Condition) {
    case kA: return a_OsId >= 1 && a_OsId != 4;
    case kB: return a_OsId >= 2 && a_OsId != 4;
    // Leaves the identifiers 2, 3 and everything from 7 up.
    case kC: return a_OsId >= 2 && (a_OsId < 4 || a_OsId > 6);
    default: return true;
  }
}

// Compares names exactly and with case. Null and unknown names both give null; a hit points into
// the static table and stays valid.
const LocaleValue* FindValue(const char* a_pName) {
  if (a_pName == nullptr) return nullptr;
  for (const LocaleValue& t_Value : s_Values) {
    if (std::strcmp(t_Value.m_pName, a_pName) == 0) return &t_Value;
  }
  return nullptr;
}

}  // namespace

CLocaleInfo::CLocaleInfo() {
  // Has to come before Read: Apply leaves a member alone when the facts have nothing for it, and
  // these values then remain.
  SetDefaults(49, 0);
  Read();
}

// Does not read the environment's locale. Trace makes up for that by reading the facts itself.
CLocaleInfo::CLocaleInfo(uint32_t a_Country, int32_t a_Selector) { SetDefaults(a_Country, a_Selector); }

// Country and selector must both match a row. Any other pair, for example 44 with selector 0,
// leaves the members as they were.
void CLocaleInfo::SetDefaults(uint32_t a_Country, int32_t a_Selector) {
  struct Defaults {
    uint32_t m_Country;
    int32_t m_Selector;
    char m_Decimal, m_Thousand, m_Date, m_Time;
    // The date order uses the codes of DateOrderOf: 1 for day-month-year, 0 for month-day-year.
    int32_t m_Use24Hours, m_LeadingZero, m_DateOrder;
  };
  static constexpr Defaults s_Defaults[] = {
      {49, 0, ',', '.', '.', ':', 1, 1, 1},
      {41, 0, '.', '\'', '.', ':', 1, 1, 1},
      {43, 0, ',', '.', '.', ':', 1, 1, 1},
      {44, 1, '.', ',', '/', ':', 0, 1, 0},
  };
  // Each pair occurs once in the table, so the loop may run on after a match without overwriting
  // it.
  for (const Defaults& t_D : s_Defaults) {
    if (t_D.m_Country != a_Country || t_D.m_Selector != a_Selector) continue;
    m_CountryCode = t_D.m_Country;
    m_DecimalSeparator = t_D.m_Decimal;
    m_ThousandSeparator = t_D.m_Thousand;
    m_DateSeparator = t_D.m_Date;
    m_TimeSeparator = t_D.m_Time;
    m_Use24Hours = t_D.m_Use24Hours;
    m_LeadingZero = t_D.m_LeadingZero;
    m_DateOrder = t_D.m_DateOrder;
  }
}

// Follows the POSIX precedence for the language of messages: LC_ALL overrides LC_MESSAGES, and
// LANG is the fallback. The result may point into the environment, so it should be used before the
// environment is changed.
const char* CLocaleInfo::LanguageLocaleName() {
  for (const char* t_pName : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* t_pValue = getenv(t_pName);
    // A variable that is set but empty counts as unset, and the next one is asked.
    if (t_pValue != nullptr && *t_pValue != '\0') return t_pValue;
  }
  return "";
}

const char* CLocaleInfo::LanguageNameOf(const char* a_pLocaleName) {
  if (a_pLocaleName == nullptr) return "";
  // "de_DE.UTF-8@euro": the language is the part before '_', '.' and '@'.
  const size_t t_Length = std::strcspn(a_pLocaleName, "_.@");
  for (const LanguageRow& t_Row : s_Languages) {
    // The lengths must agree as well, otherwise "d" would match "de" by its prefix. "en_US.UTF-8"
    // has a language part of length 2 and finds "en"; an empty name has length 0 and finds
    // nothing.
    if (std::strlen(t_Row.m_pCode) == t_Length && std::strncmp(t_Row.m_pCode, a_pLocaleName, t_Length) == 0) {
      return t_Row.m_pName;
    }
  }
  return "";
}

void CLocaleInfo::Read() {
  platform::LocaleFacts t_Facts;
  // A failure does not end the method: it is reported and the facts are applied all the same. The
  // error code is fetched first, before building the message can change it.
  if (!platform::ReadLocaleFacts(&t_Facts)) {
    // The names of the environment name no installed locale: the C locale's
    // facts stand in, and the values it lacks keep their defaults.
    const int t_Error = platform::LastSystemError();
    CError::Warning("Warning: Lesen der Locale-Information %d fehlgeschlagen: %s", kUserDefaultLocale,
                    static_cast<const char*>(GetSystemErrorText(static_cast<uint32_t>(t_Error))));
  }
  // Must precede Apply, which keeps only the first byte of a separator. A no-break space is the
  // two bytes C2 A0 in UTF-8 and would be cut to C2; after conversion it is the single byte A0.
  if (t_Facts.codeset == "UTF-8") ToAnsi(t_Facts);
  // The language comes from the name of the locale in the environment, not from the facts.
  Apply(t_Facts, LanguageNameOf(LanguageLocaleName()));
  // Set after a failed read too, so Trace shows the facts applied here instead of reading again.
  m_FactsRead = true;
}

void CLocaleInfo::Apply(const platform::LocaleFacts& a_Facts, const char* a_pLanguageName) {
  // The full set is kept because the readers of the value table need more than the members derived
  // below.
  m_Facts = a_Facts;
  m_CodePage = 1252;
  // Without a dialing prefix the country code of the defaults stays.
  if (!a_Facts.dialingPrefix.empty()) m_CountryCode = static_cast<uint32_t>(std::atoi(a_Facts.dialingPrefix.c_str()));
  // Unlike the country code, an empty separator is taken over as 0 and replaces the default. The C
  // locale, for instance, has no thousands separator.
  m_DecimalSeparator = a_Facts.decimalPoint.empty() ? 0 : a_Facts.decimalPoint[0];
  m_ThousandSeparator = a_Facts.thousandsSep.empty() ? 0 : a_Facts.thousandsSep[0];
  const FormatShape t_Date = ShapeOf(a_Facts.dateFormat);
  const FormatShape t_Time = ShapeOf(a_Facts.timeFormat);
  // Only a missing format keeps the default separator. A format that is present but has no
  // separator sets it to 0.
  if (!a_Facts.dateFormat.empty()) m_DateSeparator = t_Date.m_Separator;
  if (!a_Facts.timeFormat.empty()) m_TimeSeparator = t_Time.m_Separator;
  // ShapeOf has already expanded composites, so "%T" is seen as 'H' and "%r" as 'I'. With no hour
  // letter at all the earlier setting stays.
  if (Has(t_Time, "Hk")) {
    m_Use24Hours = 1;
  } else if (Has(t_Time, "Il")) {
    m_Use24Hours = 0;
  }
  // A different grouping of the same four letters: 'H' and 'I' pad the hour with a zero, 'k' and
  // 'l' with a space. "%I:%M" thus means a 12-hour clock with a leading zero.
  if (Has(t_Time, "HI")) {
    m_LeadingZero = 1;
  } else if (Has(t_Time, "kl")) {
    m_LeadingZero = 0;
  }
  const int32_t t_Order = DateOrderOf(t_Date);
  // An unknown order (-1) must not overwrite the default.
  if (t_Order >= 0) m_DateOrder = t_Order;
  m_LanguageName = a_pLanguageName;
}

// An unknown name, a value without a source and a fact the locale lacks all give the empty text,
// so a caller cannot tell them apart.
CEString CLocaleInfo::GetLocaleText(const char* a_pType) const {
  const LocaleValue* t_pValue = FindValue(a_pType);
  if (t_pValue == nullptr || t_pValue->m_Read == nullptr) return CEString();
  CEString t_Text = t_pValue->m_Read(Source{*this, m_Facts});
  // At most 31 characters, as the system's buffer holds.
  return t_Text.GetLength() > 31 ? t_Text.Left(31) : t_Text;
}

// Reads the number from the text, so the rules of GetLocaleText, including the limit on length,
// apply here as well.
int32_t CLocaleInfo::GetLocaleNumber(const char* a_pType) const { return GetLocaleText(a_pType).ToInt(); }

void CLocaleInfo::Trace() const {
  CError::Info("Country information:");
  CError::Info("    Codepage = %lu", static_cast<unsigned long>(m_CodePage));
  CError::Info("    Countrycode = %lu", static_cast<unsigned long>(m_CountryCode));
  CError::Info("    Country = %d", m_DateOrder);
  CError::Info("    UseGermanLanguage = %d", UsesGermanLanguage());
  CError::Info("    Decimal point symbol = '%c'", m_DecimalSeparator);
  CError::Info("    Thousand separator symbol = '%c'", m_ThousandSeparator);
  CError::Info("    Date separator symbol = '%c'", m_DateSeparator);
  CError::Info("    Time separator symbol = '%c'", m_TimeSeparator);
  CError::Info("    Time uses 24 hours = %i", m_Use24Hours);
  CError::Info("    Time shows leading zero = %i", m_LeadingZero);
  const COsVersionInfo t_Os;
  // The values come from the locale the environment names, also for an
  // object made with fixed defaults.
  platform::LocaleFacts t_Read;
  // Facts are read only when the object has none of its own. The chained conditions convert them
  // only after a successful read; if the read fails, Trace goes on with what t_Read holds.
  if (!m_FactsRead && platform::ReadLocaleFacts(&t_Read) && t_Read.codeset == "UTF-8") ToAnsi(t_Read);
  // Binds a reference to one of the two sets without copying it, so t_Read has to live until the
  // loop ends. Readers that ask the object still show its own members, such as a default date
  // separator, next to facts from the environment.
  const Source t_Source{*this, m_FactsRead ? m_Facts : t_Read};
  for (const LocaleValue& t_Value : s_Values) {
    // Values the running system does not have are left out entirely, while those without a source
    // are listed with nothing behind the '='.
    if (!Applies(t_Value.m_Condition, t_Os.GetOsId())) continue;
    // The text is printed in full here; the limit of 31 characters belongs to GetLocaleText.
    const CEString t_Text = t_Value.m_Read != nullptr ? t_Value.m_Read(t_Source) : CEString();
    CError::Info("    %s=%s", t_Value.m_pName, t_Text.IsEmpty() ? "" : static_cast<const char*>(t_Text));
  }
}
