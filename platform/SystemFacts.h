// Facts about the machine, the user and the process, as the system tells
// them. The base library's system information turns them into its reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The kernel's names (uname).
struct KernelFacts {
  std::string sysname;
  std::string release;
  std::string version;
  std::string machine;
};
bool ReadKernelFacts(KernelFacts* facts);

// The login name of the process's real user; empty when it has none.
std::string UserName();
// The host name; empty on failure (LastSystemError says why).
std::string HostName();
// The base name of the process's program file; empty when it cannot be had.
std::string MainModuleName();

// The number of processors the system has online.
uint32_t OnlineProcessorCount();
// The processors the calling thread may run on, in ascending order; empty on
// failure.
std::vector<int> ThreadProcessors();
// Pins the calling thread to one processor / to the given set again.
bool PinThreadToProcessor(int processor);
bool SetThreadProcessors(const std::vector<int>& processors);

// One CPUID leaf; false when the processor does not have it.
struct CpuIdRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};
bool CpuId(uint32_t leaf, CpuIdRegisters* registers);

// The texts of the user's locale (the environment's LC_* and LANG) that the
// locale information reads; empty where the locale has none.
struct LocaleFacts {
  std::string decimalPoint;     // RADIXCHAR
  std::string thousandsSep;     // THOUSEP
  std::string grouping;         // the numeric grouping, "3;3" form
  std::string dateFormat;       // D_FMT
  std::string timeFormat;       // T_FMT
  std::string timeFormatAmPm;   // T_FMT_AMPM
  std::string amText, pmText;   // AM_STR, PM_STR
  std::string dialingPrefix;    // the telephone prefix of the country ("49")
  std::string countryName;      // the country's name in the locale
  std::string countryAbbrev;    // the ISO 3166 two-letter code
  std::string languageName;     // the language's English name, when known
  std::string languageAbbrev;   // the ISO 639 code
  std::string currencySymbol, intlCurrencySymbol, monDecimalPoint, monThousandsSep, monGrouping;
  std::string positiveSign, negativeSign;
  int fracDigits = -1, intlFracDigits = -1;
  int positiveSignPosn = -1, negativeSignPosn = -1;
  int positiveCsPrecedes = -1, positiveSepBySpace = -1, negativeCsPrecedes = -1, negativeSepBySpace = -1;
  int firstWeekday = -1;        // 1 Sunday ... 7 Saturday
  int measurement = -1;         // 1 metric, 2 US
  std::string dayNames[7], abbrevDayNames[7];        // Sunday first
  std::string monthNames[12], abbrevMonthNames[12];
  std::string codeset;          // CODESET
};
// False when the user's locale cannot be loaded; the facts are then those of
// the "C" locale.
bool ReadLocaleFacts(LocaleFacts* facts);

}  // namespace platform
