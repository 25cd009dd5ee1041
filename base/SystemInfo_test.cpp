/*
 * Checks the system reports and the locale data against three kinds of source: the running
 * machine, fixed facts handed in, and environment variables set for the test. Trace tests first
 * write their report and then call Lines, which closes the trace file and gives back its messages.
 * Processor counting runs on FakeProbe, whose table of APIC ids takes the place of the hardware.
 * Locale tests that change the environment hold a LocaleVariables object, so that later tests find
 * the variables as they were.
 */
#include "base/SystemInfo.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/CError.h"
#include "base/CLocaleInfo.h"
#include "base/COsVersionInfo.h"
#include "base/TestErrorState.h"

namespace {

namespace fs = std::filesystem;

// The expected text is built from the test's own uname call, so it holds on whatever kernel runs
// it.
TEST_F(TraceTest, OsReportShowsTheKernel) {
  struct utsname t_Names;
  ASSERT_EQ(uname(&t_Names), 0);
  CError::TraceOsReport();
  const std::vector<std::string> t_Lines = Lines();
  ASSERT_EQ(t_Lines.size(), 4u);
  EXPECT_EQ(t_Lines[0], "COsVersionInfo::ReadWin32()");
  EXPECT_EQ(t_Lines[1], "OS version information:");
  EXPECT_EQ(t_Lines[2], std::string("    Native/Unix: uname(): ") + t_Names.sysname + " " + t_Names.release + " " +
                            t_Names.version + " " + t_Names.machine);
  // rfind with position 0 looks at the start of the line only, so this is a prefix test; the text
  // behind it differs between systems.
  EXPECT_EQ(t_Lines[3].rfind("    Description: Linux ", 0), 0u) << t_Lines[3];
  EXPECT_NE(t_Lines[3].find(t_Names.release), std::string::npos);
}

// Facts filled in by hand let the Windows wording be checked on Linux.
TEST_F(TraceTest, WindowsFactsGiveTheQueryLines) {
  COsVersionFacts t_F;
  // The major version sits in the low byte, the minor one in the next and the build in the upper
  // half: 7601 is 0x1db1, so the value is 0x1db10106. The two GetVersionEx lines print the build
  // in hexadecimal as well, the description in decimal.
  t_F.m_VersionValue = 6 | (1 << 8) | (7601u << 16);
  t_F.m_Major = 6;
  t_F.m_Minor = 1;
  t_F.m_Build = 7601;
  t_F.m_PlatformId = COsVersionInfo::kPlatformNt;
  t_F.m_ExtendedOk = 1;
  t_F.m_ProductType = COsVersionInfo::kWorkstation;
  t_F.m_SuiteMask = 0x100;
  t_F.m_ServicePackMajor = 1;
  t_F.m_ServicePack = "Service Pack 1";
  COsVersionInfo(t_F).Trace();
  const std::vector<std::string> t_Expected = {
      "OS version information:",
      "    Native/Win32: GetVersion(): 0x1db10106",
      "    Native/Win32: GetVersionEx(): 6.1.1db1, platform: 0x2",
      "    Native/Win32: GetVersionEx(EX): 6.1.1db1, platform: 0x2, product: 0x1, suite: 0x100, servicepack: 1.0",
      "    Description: Windows 7 6.1  (Build 7601) Service Pack 1",
  };
  EXPECT_EQ(Lines(), t_Expected);
}

TEST_F(TraceTest, UserAndProcessReportsMatchTheSystem) {
  // CUserInfo reads the variable in its constructor, so it must be set before the object is made.
  // It can go right afterwards, because the object keeps the value for the checks and the trace.
  setenv("CLIENTNAME", "thin-7", 1);
  CUserInfo t_User;
  CProcessInfo t_Process;
  unsetenv("CLIENTNAME");
  const passwd* t_pEntry = getpwuid(getuid());
  ASSERT_NE(t_pEntry, nullptr);
  // The zeroed buffer and the size less one keep the name terminated even if gethostname has to
  // cut it.
  char t_Host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(t_Host, sizeof t_Host - 1), 0);
  EXPECT_STREQ(t_User.GetUserName(), t_pEntry->pw_name);
  // GetComputerInfo keeps 49 characters, so a longer host name is cut in the same way here.
  EXPECT_STREQ(t_User.GetComputerName(), std::string(t_Host).substr(0, 49).c_str());
  EXPECT_STREQ(t_User.GetClientName(), "thin-7");
  EXPECT_TRUE(t_User.GetAccount().IsEmpty()) << "no domain, so no account";
  EXPECT_EQ(fs::read_symlink("/proc/self/exe").filename().string(), static_cast<const char*>(t_Process.GetModuleName()));

  // Processors the system has online, as /proc/stat lists them.
  std::istringstream t_Stat(ReadAll("/proc/stat"));
  int t_Online = 0;
  for (std::string t_Line; std::getline(t_Stat, t_Line);) {
    // The digit tells "cpu0" from the summary line, which has a blank behind "cpu"; without it the
    // sum would be one too high.
    if (t_Line.rfind("cpu", 0) == 0 && t_Line.size() > 3 && isdigit(static_cast<unsigned char>(t_Line[3]))) ++t_Online;
  }
  EXPECT_EQ(t_Process.GetProcessorCount(), CCpuInfo::GetCount());

  t_User.Trace();
  t_Process.Trace();
  // Domain and account are empty, and Trace leaves out empty values, so neither has a line here.
  const std::vector<std::string> t_Expected = {
      "User information:",
      std::string("    Username    : ") + t_pEntry->pw_name,
      std::string("    Computername: ") + std::string(t_Host).substr(0, 49),
      "    Clientname: thin-7",
      "Status information:",
      "    " + std::to_string(t_Process.GetProcessorCount()) + " current internals",
  };
  EXPECT_EQ(Lines(), t_Expected);
  uint8_t t_PerPackage = 0, t_Count = 0;
  const int32_t t_Status = CCpuInfo::CpuCount(t_PerPackage, t_Count);
  // The other statuses depend on the machine: hyper-threading divides the count and a restricted
  // thread gets 255. Without the capability the count is the plain number of online processors,
  // held in eight bits.
  if (t_Status == CCpuInfo::kNotCapable) {
    EXPECT_EQ(t_Count, t_Online & 0xFF);
  }
}

// A machine described by a table: processors, logical ones per package and
// the initial APIC id of each processor.
class FakeProbe : public CCpuInfo::Probe {
 public:
  // Processor i has the APIC id a_Apic[i]. The thread may run on all processors at first; a test
  // narrows m_Thread afterwards to play a restricted thread.
  FakeProbe(const char* a_pVendor, uint32_t a_Family, bool a_Htt, uint32_t a_PerPackage, std::vector<uint32_t> a_Apic)
      : m_Vendor(a_pVendor), m_Family(a_Family), m_Htt(a_Htt), m_PerPackage(a_PerPackage), m_Apic(std::move(a_Apic)) {
    for (size_t t_i = 0; t_i < m_Apic.size(); ++t_i) m_Thread.push_back(static_cast<int>(t_i));
    m_System = m_Thread;
  }
  // Any leaf but 0 is answered as leaf 1. The vendor needs at least 12 characters, as three blocks
  // of four are copied without looking for its end.
  bool CpuId(uint32_t a_Leaf, uint32_t (&a_R)[4]) override {
    if (a_Leaf == 0) {
      a_R[0] = 1;
      std::memcpy(&a_R[1], m_Vendor, 4);
      std::memcpy(&a_R[3], m_Vendor + 4, 4);
      std::memcpy(&a_R[2], m_Vendor + 8, 4);
      return true;
    }
    // Before the first Pin and after Restore no processor is chosen, and the id is 0. Pinned to
    // processor 2 of {0, 1, 6, 7} with two per package, EBX becomes 0x06020000.
    const uint32_t t_Apic = m_Current >= 0 ? m_Apic[static_cast<size_t>(m_Current)] : 0;
    a_R[0] = m_Family << 8;
    a_R[1] = (t_Apic << 24) | (m_PerPackage << 16);
    a_R[2] = 0;
    a_R[3] = m_Htt ? (1u << 28) : 0;
    return true;
  }
  uint32_t ProcessorCount() override { return static_cast<uint32_t>(m_Apic.size()); }
  std::vector<int> ThreadProcessors() override { return m_Thread; }
  std::vector<int> SystemProcessors() override { return m_System; }
  // Nothing moves; the number picks the APIC id for the next CpuId, and the counter shows whether
  // CpuCount got as far as pinning.
  bool Pin(int a_Processor) override {
    m_Current = a_Processor;
    ++m_Pins;
    return true;
  }
  bool Restore(const std::vector<int>& a_Processors) override {
    m_Restored = a_Processors;
    m_Current = -1;
    return true;
  }

  // Only the pointer is kept, so the text must outlive the probe; the tests pass literals.
  const char* m_Vendor;
  uint32_t m_Family;
  bool m_Htt;
  uint32_t m_PerPackage;
  std::vector<uint32_t> m_Apic;
  // m_Restored stays empty until Restore is called, which lets a test see that the thread got
  // exactly its own set back.
  std::vector<int> m_Thread, m_System, m_Restored;
  int m_Current = -1;
  int m_Pins = 0;
};

TEST(CCpuInfoTest, CountsPackagesWhenHyperThreadingIsOn) {
  // Both of the first two rows have two logical processors per package, so bit 0 of the APIC id
  // decides. Ids 1 and 7 have it set, and 4 / 2 gives 2 packages; 0, 2, 4 and 6 do not, and the
  // count stays 4. The last four rows end before any pinning and keep the plain count.
  struct Case {
    const char* m_pCase;
    FakeProbe m_Probe;
    int32_t m_Status;
    int m_Count;
  } t_Cases[] = {
      {"4 logical, 2 per package, HT on", FakeProbe("GenuineIntel", 15, true, 2, {0, 1, 6, 7}), CCpuInfo::kHyperThreadingOn, 2},
      {"HT capable but off", FakeProbe("GenuineIntel", 15, true, 2, {0, 2, 4, 6}), CCpuInfo::kHyperThreadingOff, 4},
      {"one logical per package", FakeProbe("GenuineIntel", 15, true, 1, {0, 1}), CCpuInfo::kOneLogicalPerPackage, 2},
      {"no per-package count", FakeProbe("GenuineIntel", 15, true, 0, {0, 1}), CCpuInfo::kNotCapable, 2},
      {"other vendor", FakeProbe("AuthenticAMD", 15, true, 2, {0, 1, 2, 3}), CCpuInfo::kNotCapable, 4},
      {"family 6", FakeProbe("GenuineIntel", 6, true, 2, {0, 1, 2, 3}), CCpuInfo::kNotCapable, 4},
      {"no HTT bit", FakeProbe("GenuineIntel", 15, false, 2, {0, 1, 2, 3}), CCpuInfo::kNotCapable, 4},
  };
  // The reference is not const because counting changes the probe's state.
  for (Case& t_Case : t_Cases) {
    uint8_t t_PerPackage = 0, t_Count = 0;
    EXPECT_EQ(CCpuInfo::CpuCount(t_PerPackage, t_Count, t_Case.m_Probe), t_Case.m_Status) << t_Case.m_pCase;
    EXPECT_EQ(t_Count, t_Case.m_Count) << t_Case.m_pCase;
    // Runs that stop before pinning have nothing to restore, so m_Restored would rightly be empty
    // there.
    if (t_Case.m_Probe.m_Pins > 0) {
      EXPECT_EQ(t_Case.m_Probe.m_Restored, t_Case.m_Probe.m_Thread) << t_Case.m_pCase;
    }
  }
  FakeProbe t_Restricted("GenuineIntel", 15, true, 2, {0, 1, 6, 7});
  // The system still has processors 0 to 3, so the two lists differ and CpuCount must give up
  // before it pins.
  t_Restricted.m_Thread = {0, 1};
  uint8_t t_PerPackage = 0, t_Count = 0;
  EXPECT_EQ(CCpuInfo::CpuCount(t_PerPackage, t_Count, t_Restricted), CCpuInfo::kRestrictedAffinity);
  EXPECT_EQ(t_Count, 255);
  EXPECT_EQ(t_Restricted.m_Pins, 0);
}

platform::LocaleFacts Facts(const char* a_pDecimal, const char* a_pThousands, const char* a_pDate, const char* a_pTime,
                            const char* a_pDialing) {
  platform::LocaleFacts t_F;
  t_F.decimalPoint = a_pDecimal;
  t_F.thousandsSep = a_pThousands;
  t_F.dateFormat = a_pDate;
  t_F.timeFormat = a_pTime;
  t_F.dialingPrefix = a_pDialing;
  return t_F;
}

// Separators, order and clock are derived from strftime patterns. "%d.%m.%Y" gives '.' and order 1
// (day first), "%m/%d/%Y" order 0 and "%Y-%m-%d" order 2. "%r" and "%l" mean a 12 hour clock, and
// "%l" also drops the leading zero.
TEST(CLocaleInfoTest, LocaleFactsGiveSeparatorsOrderAndClock) {
  struct Case {
    const char* m_pCase;
    platform::LocaleFacts m_Facts;
    uint32_t m_Country;
    char m_Decimal, m_Thousand, m_Date, m_Time;
    int32_t m_Use24, m_Zero, m_Order;
  } t_Cases[] = {
      {"de_DE", Facts(",", ".", "%d.%m.%Y", "%T", "49"), 49, ',', '.', '.', ':', 1, 1, 1},
      {"en_US", Facts(".", ",", "%m/%d/%Y", "%r", "1"), 1, '.', ',', '/', ':', 0, 1, 0},
      {"sv_SE", Facts(",", " ", "%Y-%m-%d", "%H.%M.%S", "46"), 46, ',', ' ', '-', '.', 1, 1, 2},
      {"en_AU-like", Facts(".", ",", "%e/%m/%y", "%l:%M:%S %p", "61"), 61, '.', ',', '/', ':', 0, 0, 1},
      // The C locale: no thousands separator and no country; the country,
      // the date and time conventions keep their defaults where it is silent.
      {"C", Facts(".", "", "%m/%d/%y", "%H:%M:%S", ""), 49, '.', 0, '/', ':', 1, 1, 0},
  };
  for (const Case& t_Case : t_Cases) {
    // Each row starts from the German defaults, which is where the country 49 of the "C" row comes
    // from: its dialing prefix is empty.
    CLocaleInfo t_Info(49, 0);
    t_Info.Apply(t_Case.m_Facts, "German");
    EXPECT_EQ(t_Info.GetCountryCode(), t_Case.m_Country) << t_Case.m_pCase;
    EXPECT_EQ(t_Info.GetCodePage(), 1252u);
    EXPECT_EQ(t_Info.GetDecimalSeparator(), t_Case.m_Decimal) << t_Case.m_pCase;
    EXPECT_EQ(t_Info.GetThousandSeparator(), t_Case.m_Thousand) << t_Case.m_pCase;
    EXPECT_EQ(t_Info.GetDateSeparator(), t_Case.m_Date) << t_Case.m_pCase;
    EXPECT_EQ(t_Info.GetTimeSeparator(), t_Case.m_Time) << t_Case.m_pCase;
    EXPECT_EQ(t_Info.GetUse24Hours(), t_Case.m_Use24) << t_Case.m_pCase;
    EXPECT_EQ(t_Info.GetLeadingZero(), t_Case.m_Zero) << t_Case.m_pCase;
    EXPECT_EQ(t_Info.GetDateOrder(), t_Case.m_Order) << t_Case.m_pCase;
  }
}

// The two numbers together pick a row of built-in conventions, without any locale facts: (44, 1)
// is found although (44, 0) is not.
TEST(CLocaleInfoTest, FixedDefaults) {
  CLocaleInfo t_Swiss(41, 0);
  EXPECT_EQ(t_Swiss.GetThousandSeparator(), '\'');
  EXPECT_EQ(t_Swiss.GetDecimalSeparator(), '.');
  EXPECT_EQ(t_Swiss.GetCountryCode(), 41u);
  CLocaleInfo t_British(44, 1);
  EXPECT_EQ(t_British.GetDateSeparator(), '/');
  EXPECT_EQ(t_British.GetUse24Hours(), 0);
  EXPECT_EQ(t_British.GetDateOrder(), 0);
  // (44, 0) is no row: the German defaults stay.
  CLocaleInfo t_Unknown(44, 0);
  EXPECT_EQ(t_Unknown.GetCountryCode(), 49u);
  EXPECT_EQ(t_Unknown.GetDecimalSeparator(), ',');
  EXPECT_EQ(t_Unknown.GetDateSeparator(), '.');
  EXPECT_TRUE(t_Unknown.GetLanguageName().IsEmpty());
}

// The variables that name the user's locale, put back as they were.
class LocaleVariables {
 public:
  // A variable that was not set gets no entry in the map, which keeps it apart from one set to an
  // empty text. The value is copied before unsetenv, after which the pointer from getenv must not
  // be used.
  LocaleVariables() {
    for (const char* t_pName : s_Names) {
      if (const char* t_pValue = getenv(t_pName)) m_Saved[t_pName] = t_pValue;
      unsetenv(t_pName);
    }
  }
  ~LocaleVariables() { Restore(); }
  // May run more than once: a test can call it early, and the destructor then writes the same
  // values again.
  void Restore() const {
    for (const char* t_pName : s_Names) {
      if (m_Saved.count(t_pName)) {
        setenv(t_pName, m_Saved.at(t_pName).c_str(), 1);
      } else {
        unsetenv(t_pName);
      }
    }
  }

 private:
  static constexpr const char* s_Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::map<std::string, std::string> m_Saved;
};

// LC_ALL goes before LC_MESSAGES, and that before LANG. The names are matched by their language
// code, with territory, encoding and modifier ignored.
TEST(CLocaleInfoTest, LanguageFromTheEnvironmentInItsOrder) {
  EXPECT_STREQ(CLocaleInfo::LanguageNameOf("de_DE.UTF-8"), "German");
  EXPECT_STREQ(CLocaleInfo::LanguageNameOf("de"), "German");
  EXPECT_STREQ(CLocaleInfo::LanguageNameOf("de_AT@euro"), "German");
  EXPECT_STREQ(CLocaleInfo::LanguageNameOf("en_GB.UTF-8"), "English");
  EXPECT_STREQ(CLocaleInfo::LanguageNameOf("C"), "English");
  // The code must end after "de"; a longer word that merely begins with it is no match.
  EXPECT_STREQ(CLocaleInfo::LanguageNameOf("dex_DE"), "");

  // Clears all three variables first, so the machine's own settings cannot decide the outcome.
  const LocaleVariables t_Saved;
  setenv("LANG", "en_US.UTF-8", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  EXPECT_EQ(CLocaleInfo().UsesGermanLanguage(), 1);
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_STREQ(CLocaleInfo().GetLanguageName(), "French");
  // With LC_ALL empty the choice falls to LC_MESSAGES, still German from above, and not to LANG.
  setenv("LC_ALL", "", 1);
  EXPECT_STREQ(CLocaleInfo().GetLanguageName(), "German") << "an empty LC_ALL does not count";
}

// The C library's own data for real locales (scripts/deps.sh installs them).
TEST(CLocaleInfoTest, ReadsTheLocaleTheEnvironmentNames) {
  LocaleVariables t_Saved;
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const CLocaleInfo t_German;
  setenv("LC_ALL", "en_US.UTF-8", 1);
  const CLocaleInfo t_American;
  // Both objects have read their locale by now, so the environment goes back before the checks,
  // which then also show that the values were kept.
  t_Saved.Restore();
  // Without the installed locale there are no month names to read; the test is skipped, as that
  // says nothing about the code.
  if (t_German.GetLocaleText("LOCALE_SMONTHNAME1").IsEmpty()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_STREQ(t_German.GetLanguageName(), "German");
  EXPECT_EQ(t_German.GetCountryCode(), 49u);
  EXPECT_EQ(t_German.GetDecimalSeparator(), ',');
  EXPECT_EQ(t_German.GetThousandSeparator(), '.');
  EXPECT_EQ(t_German.GetDateSeparator(), '.');
  EXPECT_EQ(t_German.GetTimeSeparator(), ':');
  EXPECT_EQ(t_German.GetDateOrder(), 1);
  // Texts of the locale come as Windows-1252 bytes.
  EXPECT_STREQ(t_German.GetLocaleText("LOCALE_SMONTHNAME3"), "M\xE4rz");
  EXPECT_STREQ(t_German.GetLocaleText("LOCALE_SDAYNAME1"), "Montag");
  EXPECT_STREQ(t_American.GetLanguageName(), "English");
  EXPECT_EQ(t_American.GetCountryCode(), 1u);
  EXPECT_EQ(t_American.GetDecimalSeparator(), '.');
  EXPECT_EQ(t_American.GetDateSeparator(), '/');
  EXPECT_EQ(t_American.GetDateOrder(), 0);
  EXPECT_EQ(t_American.GetUse24Hours(), 0);
}

TEST_F(TraceTest, LocaleReportListsTheConventionsAndTheValues) {
  platform::LocaleFacts t_Facts = Facts(",", ".", "%d.%m.%Y", "%H:%M:%S", "49");
  // The facts count days from Sunday at 0, while the LOCALE_SDAYNAME names count from Monday at 1,
  // so index 0 comes out as day 7.
  t_Facts.dayNames[0] = "Sonntag";
  t_Facts.dayNames[1] = "Montag";
  CLocaleInfo t_Info(49, 0);
  t_Info.Apply(t_Facts, "German");
  EXPECT_STREQ(t_Info.GetLocaleText("LOCALE_SDAYNAME1"), "Montag");
  EXPECT_STREQ(t_Info.GetLocaleText("LOCALE_SDAYNAME7"), "Sonntag");
  EXPECT_STREQ(t_Info.GetLocaleText("LOCALE_SDATE"), ".");
  EXPECT_EQ(t_Info.GetLocaleNumber("LOCALE_ICOUNTRY"), 49);
  // Both of these lookups give an empty text.
  EXPECT_TRUE(t_Info.GetLocaleText("LOCALE_FONTSIGNATURE").IsEmpty());
  EXPECT_TRUE(t_Info.GetLocaleText("LOCALE_NONE").IsEmpty());
  t_Info.Trace();
  const std::vector<std::string> t_Lines = Lines();
  // The last two entries already belong to the list of 110 values, hence the 2 taken off below: 14
  // - 2 + 110 makes 122 lines.
  const std::vector<std::string> t_Head = {
      "Country information:",
      "    Codepage = 1252",
      "    Countrycode = 49",
      "    Country = 1",
      "    UseGermanLanguage = 1",
      "    Decimal point symbol = ','",
      "    Thousand separator symbol = '.'",
      "    Date separator symbol = '.'",
      "    Time separator symbol = ':'",
      "    Time uses 24 hours = 1",
      "    Time shows leading zero = 1",
      "COsVersionInfo::ReadWin32()",
      "    LOCALE_ILANGUAGE=",
      "    LOCALE_SLANGUAGE=German",
  };
  // This has to stop the test when it fails, since the range taken next would otherwise reach past
  // the end of the lines.
  ASSERT_GT(t_Lines.size(), t_Head.size());
  EXPECT_EQ(std::vector<std::string>(t_Lines.begin(), t_Lines.begin() + static_cast<long>(t_Head.size())), t_Head);
  // Linux is identifier 12: every value of the list has its line.
  EXPECT_EQ(t_Lines.size(), t_Head.size() - 2 + 110);
  EXPECT_EQ(t_Lines.back(), "    LOCALE_IDIGITSUBSTITUTION=");
}

}  // namespace
