/*
 * Collects facts from the kernel, the user database, the scheduler, the processor and the locale
 * tables, and copies them into plain values that the caller owns. Nothing is cached: each call
 * asks the system again. The locale part loads a private locale object, reads it item by item
 * through small helpers and frees it, so the process's own locale setting is neither needed nor
 * changed. The processor set functions act on the calling thread, and a set read by one can be
 * given back to the other.
 */
#include "platform/SystemFacts.h"

#include <cpuid.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

namespace {

// The numeric items of nl_langinfo answer their value in the first byte.
int ByteItem(nl_item item, locale_t locale) {
  const char* text = nl_langinfo_l(item, locale);
  if (text == nullptr) return -1;
  const auto value = static_cast<unsigned char>(text[0]);
  // CHAR_MAX is the locale tables' mark for "not specified". It becomes -1, the same value the
  // fields of LocaleFacts start with, while a byte of 2 is answered as 2.
  return value == CHAR_MAX ? -1 : value;
}

std::string TextItem(nl_item item, locale_t locale) {
  const char* text = nl_langinfo_l(item, locale);
  // The text belongs to the locale object, so it is copied before ReadLocaleFacts frees that
  // object.
  return text == nullptr ? std::string() : std::string(text);
}

// GROUPING and MON_GROUPING are byte lists; the locale tables show them as
// "3;3" (a last 0 or CHAR_MAX ends the list).
std::string GroupingItem(nl_item item, locale_t locale) {
  const char* bytes = nl_langinfo_l(item, locale);
  std::string text;
  // The bytes 3, 3, 0 give "3;3"; a list that starts with its end mark gives an empty text. The
  // cast to unsigned char makes to_string print the number.
  for (; bytes != nullptr && *bytes != '\0' && static_cast<unsigned char>(*bytes) != CHAR_MAX; ++bytes) {
    if (!text.empty()) text += ';';
    text += std::to_string(static_cast<unsigned char>(*bytes));
  }
  return text;
}

// Expects a valid locale object and overwrites every field of `facts`, so nothing from an earlier
// fill survives. The items whose names begin with _NL_ are glibc extensions, not POSIX.
void FillLocaleFacts(locale_t locale, LocaleFacts* facts) {
  facts->decimalPoint = TextItem(RADIXCHAR, locale);
  facts->thousandsSep = TextItem(THOUSEP, locale);
  facts->grouping = GroupingItem(GROUPING, locale);
  facts->dateFormat = TextItem(D_FMT, locale);
  facts->timeFormat = TextItem(T_FMT, locale);
  facts->timeFormatAmPm = TextItem(T_FMT_AMPM, locale);
  facts->amText = TextItem(AM_STR, locale);
  facts->pmText = TextItem(PM_STR, locale);
  facts->dialingPrefix = TextItem(_NL_TELEPHONE_INT_PREFIX, locale);
  facts->countryName = TextItem(_NL_ADDRESS_COUNTRY_NAME, locale);
  facts->countryAbbrev = TextItem(_NL_ADDRESS_COUNTRY_AB2, locale);
  facts->languageName = TextItem(_NL_IDENTIFICATION_LANGUAGE, locale);
  facts->languageAbbrev = TextItem(_NL_ADDRESS_LANG_AB, locale);
  facts->currencySymbol = TextItem(CURRENCY_SYMBOL, locale);
  facts->intlCurrencySymbol = TextItem(INT_CURR_SYMBOL, locale);
  facts->monDecimalPoint = TextItem(MON_DECIMAL_POINT, locale);
  facts->monThousandsSep = TextItem(MON_THOUSANDS_SEP, locale);
  facts->monGrouping = GroupingItem(MON_GROUPING, locale);
  facts->positiveSign = TextItem(POSITIVE_SIGN, locale);
  facts->negativeSign = TextItem(NEGATIVE_SIGN, locale);
  facts->fracDigits = ByteItem(FRAC_DIGITS, locale);
  facts->intlFracDigits = ByteItem(INT_FRAC_DIGITS, locale);
  facts->positiveSignPosn = ByteItem(P_SIGN_POSN, locale);
  facts->negativeSignPosn = ByteItem(N_SIGN_POSN, locale);
  facts->positiveCsPrecedes = ByteItem(P_CS_PRECEDES, locale);
  facts->positiveSepBySpace = ByteItem(P_SEP_BY_SPACE, locale);
  facts->negativeCsPrecedes = ByteItem(N_CS_PRECEDES, locale);
  facts->negativeSepBySpace = ByteItem(N_SEP_BY_SPACE, locale);
  facts->firstWeekday = ByteItem(_NL_TIME_FIRST_WEEKDAY, locale);
  facts->measurement = ByteItem(_NL_MEASUREMENT_MEASUREMENT, locale);
  // The day items are numbered in sequence from DAY_1, which is Sunday, so day 0 is Sunday and day
  // 6 Saturday. The month items run the same way from January.
  for (int day = 0; day < 7; ++day) {
    facts->dayNames[day] = TextItem(DAY_1 + day, locale);
    facts->abbrevDayNames[day] = TextItem(ABDAY_1 + day, locale);
  }
  for (int month = 0; month < 12; ++month) {
    facts->monthNames[month] = TextItem(MON_1 + month, locale);
    facts->abbrevMonthNames[month] = TextItem(ABMON_1 + month, locale);
  }
  facts->codeset = TextItem(CODESET, locale);
}

}  // namespace

bool ReadKernelFacts(KernelFacts* facts) {
  struct utsname names;
  // On failure `facts` is left untouched.
  if (uname(&names) != 0) return false;
  facts->sysname = names.sysname;
  facts->release = names.release;
  facts->version = names.version;
  facts->machine = names.machine;
  return true;
}

std::string UserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it has no fixed limit; 16384 bytes then serve as the first try. Either
  // size is only a start, since the loop below doubles it as long as the entry does not fit.
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384u, '\0');
  struct passwd entry;
  struct passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  // `found` stays null when the user id has no entry or the lookup fails. The name points into
  // `buffer`, so it must be copied out before the function returns.
  return found != nullptr && found->pw_name != nullptr ? std::string(found->pw_name) : std::string();
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1];
  if (gethostname(name, sizeof name) != 0) return std::string();
  // POSIX leaves open whether a name that was cut short is terminated, so the last byte is set by
  // hand.
  name[HOST_NAME_MAX] = '\0';
  return name;
}

std::string MainModuleName() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  // readlink writes no terminator; only `length` says where the path ends. From "/usr/bin/demo"
  // the last slash is at 8, which leaves "demo".
  std::string full(path, static_cast<size_t>(length));
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

uint32_t OnlineProcessorCount() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  // A failed query counts as one processor, so callers may divide by the result.
  return count > 0 ? static_cast<uint32_t>(count) : 1u;
}

std::vector<int> ThreadProcessors() {
  std::vector<int> processors;
  cpu_set_t set;
  CPU_ZERO(&set);
  // 0 stands for the calling thread, not for the whole process.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return processors;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (CPU_ISSET(processor, &set)) processors.push_back(processor);
  }
  return processors;
}

bool PinThreadToProcessor(int processor) {
  // A number outside the set's range leaves the set empty, and the system refuses an empty set, so
  // pinning to -1 answers false.
  return SetThreadProcessors(std::vector<int>{processor});
}

bool SetThreadProcessors(const std::vector<int>& processors) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int processor : processors) {
    // CPU_SET must stay inside the fixed-size set. Numbers out of range are skipped, and the
    // others still take effect.
    if (processor >= 0 && processor < CPU_SETSIZE) CPU_SET(processor, &set);
  }
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

bool CpuId(uint32_t leaf, CpuIdRegisters* registers) {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid compares the leaf with the highest one the processor reports before it asks, and
  // answers 0 when the leaf lies beyond it.
  if (__get_cpuid(leaf, &eax, &ebx, &ecx, &edx) == 0) return false;
  *registers = CpuIdRegisters{eax, ebx, ecx, edx};
  return true;
}

bool ReadLocaleFacts(LocaleFacts* facts) {
  // The empty name selects the locale from the environment. It fails when that names a locale that
  // is not installed, and the "C" locale is read in its place.
  locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  const bool own = locale != static_cast<locale_t>(0);
  if (!own) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  FillLocaleFacts(locale, facts);
  freelocale(locale);
  // False does not mean that `facts` is empty: after the fallback it holds the values of the "C"
  // locale.
  return own;
}

}  // namespace platform
