/*
 * Feeds hand-filled facts records to COsVersionInfo and compares the identifier, edition, platform
 * kind and description text it derives from them. Small builders make the NT and 9x records, and a
 * parameterized suite runs one test for each row of its table. The terminal-server tests also need
 * registry contents, so their fixture swaps in a registry held in memory and puts the previous one
 * back afterwards. The last test reads the running kernel instead and checks the result against
 * uname.
 */
#include "base/COsVersionInfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

#include "platform/Registry.h"
#include "tests/naming/CaseName.h"

namespace {

// An NT version value: major, minor and build as the version query packs them.
uint32_t NtValue(uint32_t a_Major, uint32_t a_Minor, uint32_t a_Build) {
  // 5.2 build 3790 packs to 0x0ECE0205. The minor must stay below 256 and the build below 32768,
  // or the build would reach the top bit, which marks a system outside the NT platform.
  return a_Major | (a_Minor << 8) | (a_Build << 16);
}

// Fills the packed value and the plain fields from the same numbers, so the two queries agree.
// What is not set keeps its default: no service pack, session -1, and no suite test possible.
COsVersionFacts NtFacts(uint32_t a_Major, uint32_t a_Minor, uint32_t a_Build, uint32_t a_ProductType,
                        uint32_t a_Suite, uint32_t a_Arch = COsVersionInfo::kArchitectureX86) {
  COsVersionFacts t_F;
  t_F.m_VersionValue = NtValue(a_Major, a_Minor, a_Build);
  t_F.m_Major = a_Major;
  t_F.m_Minor = a_Minor;
  t_F.m_Build = a_Build;
  t_F.m_PlatformId = COsVersionInfo::kPlatformNt;
  // Product type and suite mask count only with this set: the row that clears it again expects
  // edition 0 for a mask that otherwise gives 4.
  t_F.m_ExtendedOk = 1;
  t_F.m_ProductType = a_ProductType;
  t_F.m_SuiteMask = a_Suite;
  t_F.m_ProcessorArchitecture = a_Arch;
  return t_F;
}

// The rows are brace-initialized by position, so the field order here must match the table: case
// text, facts, expected identifier, expected edition.
struct OsRow {
  const char* m_pCase;
  COsVersionFacts m_Facts;
  int32_t m_OsId;
  int32_t m_EditionId;
};

// A server that is not a domain controller; the class has constants only for product types 1 and
// 2.
constexpr uint32_t kServer = 3;
constexpr uint32_t kWork = COsVersionInfo::kWorkstation;
constexpr uint32_t kDc = COsVersionInfo::kDomainController;
constexpr uint32_t kIa64 = COsVersionInfo::kArchitectureIa64;
constexpr uint32_t kAmd64 = COsVersionInfo::kArchitectureAmd64;

// The record comes in by value, so the change touches a copy. The plain function pointer accepts
// only lambdas without captures.
COsVersionFacts With(COsVersionFacts a_Facts, void (*a_Change)(COsVersionFacts&)) {
  a_Change(a_Facts);
  return a_Facts;
}

// Major and minor go only into the packed value, with the top bit set; the plain fields stay 0. A
// version shown for such a record therefore comes from the packed value.
COsVersionFacts NineX(uint32_t a_Major, uint32_t a_Minor) {
  COsVersionFacts t_F;
  t_F.m_VersionValue = 0x80000000u | a_Major | (a_Minor << 8);
  t_F.m_PlatformId = COsVersionInfo::kPlatformWindows9x;
  t_F.m_Build = 0x04000950;
  return t_F;
}

class OsTableTest : public ::testing::TestWithParam<OsRow> {};

TEST_P(OsTableTest, IdentifierAndEdition) {
  const OsRow& t_Row = GetParam();
  COsVersionInfo t_Info(t_Row.m_Facts);
  EXPECT_EQ(t_Info.GetOsId(), t_Row.m_OsId) << t_Row.m_pCase;
  EXPECT_EQ(t_Info.GetEditionId(), t_Row.m_EditionId) << t_Row.m_pCase;
}

// Some rows pin down how suite bits combine. On 2000, mask 0x02 gives edition 6 but 0x12 gives 3,
// so an extra bit loses the enterprise edition; on IA64 2003, 0x82 still gives the datacenter
// edition 8. In the Win32s row the low bytes 03 and 0A read as version 3.10.
INSTANTIATE_TEST_SUITE_P(
    Rows, OsTableTest,
    ::testing::Values(
        OsRow{"NT 3.51", NtFacts(3, 51, 1057, kWork, 0), 1, 0},
        OsRow{"NT 4", NtFacts(4, 0, 1381, kServer, 0), 2, 0},
        OsRow{"2000 workstation", NtFacts(5, 0, 2195, kWork, 0), 3, 2},
        OsRow{"2000 server", NtFacts(5, 0, 2195, kServer, 0), 3, 3},
        OsRow{"2000 datacenter", NtFacts(5, 0, 2195, kServer, 0x80), 3, 4},
        OsRow{"2000 enterprise", NtFacts(5, 0, 2195, kServer, 0x02), 3, 6},
        OsRow{"2000 enterprise, more suite bits", NtFacts(5, 0, 2195, kServer, 0x12), 3, 3},
        OsRow{"XP personal", NtFacts(5, 1, 2600, kWork, 0x0002), 19, 1},
        OsRow{"XP professional", NtFacts(5, 1, 2600, kWork, 0x0100), 19, 2},
        OsRow{"XP other suite", NtFacts(5, 1, 2600, kWork, 0x0300), 19, 0},
        OsRow{"XP tablet", With(NtFacts(5, 1, 2600, kWork, 0x0002), [](COsVersionFacts& f) { f.m_TabletPc = 1; }),
              19, 7},
        OsRow{"2003 x86 standard", NtFacts(5, 2, 3790, kServer, 0x4000), 20, 13},
        OsRow{"2003 x86 web", NtFacts(5, 2, 3790, kServer, 0x0400), 20, 5},
        OsRow{"2003 x86 datacenter", NtFacts(5, 2, 3790, kServer, 0x0080), 20, 4},
        OsRow{"2003 x86 enterprise", NtFacts(5, 2, 3790, kServer, 0x0002), 20, 6},
        OsRow{"2003 x86 plain", NtFacts(5, 2, 3790, kServer, 0), 20, 0},
        OsRow{"2003 IA64 datacenter", NtFacts(5, 2, 3790, kServer, 0x0082, kIa64), 20, 8},
        OsRow{"2003 IA64 enterprise", NtFacts(5, 2, 3790, kServer, 0x0002, kIa64), 20, 9},
        OsRow{"2003 AMD64 datacenter", NtFacts(5, 2, 3790, kServer, 0x0082, kAmd64), 20, 10},
        OsRow{"2003 AMD64 enterprise", NtFacts(5, 2, 3790, kServer, 0x0002, kAmd64), 20, 11},
        OsRow{"2003 AMD64 standard", NtFacts(5, 2, 3790, kServer, 0, kAmd64), 20, 12},
        OsRow{"XP x64", NtFacts(5, 2, 3790, kWork, 0, kAmd64), 21, 0},
        OsRow{"2003 R2", With(NtFacts(5, 2, 3790, kServer, 0), [](COsVersionFacts& f) { f.m_ServerR2 = 1; }), 30,
              0},
        OsRow{"storage server", NtFacts(5, 2, 3790, kServer, 0x2000), 31, 0},
        OsRow{"home server", NtFacts(5, 2, 3790, kServer, 0x8000), 32, 0},
        OsRow{"Vista", NtFacts(6, 0, 6000, kWork, 0), 26, 0},
        OsRow{"Vista-era member server", NtFacts(6, 0, 6001, kServer, 0), 26, 0},
        OsRow{"Longhorn domain controller", NtFacts(6, 0, 6001, kDc, 0), 27, 0},
        OsRow{"7", NtFacts(6, 1, 7601, kWork, 0), 28, 0},
        OsRow{"2008 R2", NtFacts(6, 1, 7601, kServer, 0), 29, 0},
        OsRow{"8", NtFacts(6, 2, 9200, kWork, 0), 33, 0},
        OsRow{"2012", NtFacts(6, 2, 9200, kDc, 0), 34, 0},
        OsRow{"8.1", NtFacts(6, 3, 9600, kWork, 0), 35, 0},
        OsRow{"2012 R2", NtFacts(6, 3, 9600, kServer, 0), 36, 0},
        OsRow{"newer than the table", NtFacts(6, 4, 9841, kWork, 0), 0, 0},
        OsRow{"extended query failed",
              With(NtFacts(5, 0, 2195, kServer, 0x80), [](COsVersionFacts& f) { f.m_ExtendedOk = 0; }), 3, 0},
        OsRow{"95", NineX(4, 0), 4, 0},
        OsRow{"98", NineX(4, 10), 5, 0},
        OsRow{"ME", NineX(4, 90), 6, 0},
        OsRow{"Win32s", With(COsVersionFacts(), [](COsVersionFacts& f) { f.m_VersionValue = 0x80000A03u; }), 10,
              0}),
    [](const ::testing::TestParamInfo<OsRow>& a_Info) {
      // Test names may hold only letters, digits and underscores, and must be unique within the
      // suite, while the case texts contain blanks and dots.
      return testnaming::CaseName(a_Info.param.m_pCase, a_Info.index);
    });

TEST(COsVersionInfoTest, DescriptionsJoinNameEditionVersionBuildAndServicePack) {
  COsVersionFacts t_Seven = NtFacts(6, 1, 7601, kWork, 0);
  t_Seven.m_ServicePack = "Service Pack 1";
  // The two blanks before the build enclose the place of the terminal-server text, which is empty
  // here.
  EXPECT_STREQ(COsVersionInfo(t_Seven).GetDescription(), "Windows 7 6.1  (Build 7601) Service Pack 1");
  // No build text for 95, and no service pack: name, version, two blanks.
  COsVersionInfo t_95(NineX(4, 0));
  // Only the low 16 bits of 0x04000950 are the build; the upper half repeats version 4.0.
  EXPECT_EQ(t_95.GetBuild(), 0x0950);
  EXPECT_STREQ(t_95.GetDescription(), "Windows 95 4.0  ");
  EXPECT_STREQ(COsVersionInfo(NtFacts(5, 0, 2195, kServer, 0x80)).GetDescription(),
               "Windows 2000 Datacenter Server 5.0  (Build 2195) ");
  COsVersionFacts t_Win32s;
  // Puts build 1234 into bits 16-30, giving 0x84D20A03. The Win32s version stays empty, which
  // yields the German placeholder at the end of the text.
  t_Win32s.m_VersionValue = 0x80000A03u | (1234u << 16);
  EXPECT_STREQ(COsVersionInfo(t_Win32s).GetDescription(), "Windows 3.10  Win32s (Build 1234) <unbekannte Version>");
  // A version newer than the tables still shows its numbers.
  EXPECT_STREQ(COsVersionInfo(NtFacts(10, 0, 19045, kWork, 0)).GetDescription(), "Windows Vista 10.0  (Build 19045) ");
  // Identifier 0 has an empty name, and the text then starts with the version, without a leading
  // blank.
  EXPECT_STREQ(COsVersionInfo(NtFacts(6, 4, 9841, kWork, 0)).GetDescription(), "6.4  (Build 9841) ");
}

class TerminalServerTest : public ::testing::Test {
 protected:
  // The previous registry must be restored, because m_Registry dies with the fixture and a later
  // test would otherwise read through a dangling pointer.
  void SetUp() override { m_pPrevious = platform::InstallRegistry(&m_Registry); }
  void TearDown() override { platform::InstallRegistry(m_pPrevious); }

  // The suite bit alone is not enough: the suite test must also be possible for the record to
  // count as a terminal server.
  static COsVersionFacts Terminal2003() {
    COsVersionFacts t_F = NtFacts(5, 2, 3790, kServer, COsVersionInfo::kSuiteTerminal);
    t_F.m_CanVerifySuite = 1;
    t_F.m_SessionId = 7;
    return t_F;
  }

  platform::MemoryRegistry m_Registry;
  const platform::Registry* m_pPrevious = nullptr;
};

TEST_F(TerminalServerTest, CitrixKeyWithoutVersionGivesVersionThree) {
  // The key exists but has no "Version" value; its presence alone counts as Citrix found, with
  // 3.0.0 as the version.
  m_Registry.SetValue("Software\\Citrix\\Citrix Management Console", "Other", "x");
  COsVersionInfo t_Info(Terminal2003());
  EXPECT_EQ(t_Info.GetPlatformKind(), COsVersionInfo::kPlatformTerminalServer);
  EXPECT_EQ(t_Info.GetCitrixState(), COsVersionInfo::kCitrixFound);
  EXPECT_STREQ(t_Info.GetDescription(),
               "WTS an Windows Server 2003 5.2 TerminalServer Citrix Version 3.0.0 SessionID = 7 (Build 3790) ");
}

TEST_F(TerminalServerTest, CitrixVersionIsSplitAtDots) {
  // Written in lower case on purpose of the lookup: the same key must be found whatever its case.
  m_Registry.SetValue("software\\citrix\\citrix management console", "Version", "4.5.2032");
  COsVersionInfo t_Info(Terminal2003());
  EXPECT_EQ(t_Info.GetCitrixMajor(), 4);
  EXPECT_EQ(t_Info.GetCitrixMinor(), 5);
  EXPECT_EQ(t_Info.GetCitrixBuild(), 2032);
  EXPECT_STREQ(t_Info.GetCitrixText(), "Citrix Version 4.5.2032 SessionID = 7");
}

TEST_F(TerminalServerTest, WithoutCitrixOrSuiteTest) {
  COsVersionInfo t_NoCitrix(Terminal2003());
  EXPECT_EQ(t_NoCitrix.GetCitrixState(), COsVersionInfo::kCitrixMissing);
  EXPECT_STREQ(t_NoCitrix.GetCitrixText(), "SessionID = 7 ");
  // Without the version check (as on this system) nothing is a terminal server.
  COsVersionFacts t_Unverified = Terminal2003();
  // The suite bit stays set, yet Citrix ends as not examined rather than missing, since the
  // registry is consulted for it only on a terminal server.
  t_Unverified.m_CanVerifySuite = 0;
  COsVersionInfo t_Plain(t_Unverified);
  EXPECT_EQ(t_Plain.GetPlatformKind(), COsVersionInfo::kPlatformOrdinary);
  EXPECT_EQ(t_Plain.GetCitrixState(), COsVersionInfo::kCitrixNotExamined);
}

TEST_F(TerminalServerTest, OldNtAsksTheProductSuiteList) {
  // The explicit length is needed because the text contains NULs. 10 + 1 + 15 + 1 makes 27 bytes,
  // and the literal's own terminator is the 28th, the empty entry that ends the list.
  m_Registry.SetValue("System\\CurrentControlSet\\Control\\ProductOptions", "ProductSuite",
                      std::string("Enterprise\0Terminal Server\0", 28));
  // An entry must match whole and in the same case; a prefix such as "Terminal" does not count.
  EXPECT_EQ(COsVersionInfo::HasProductSuite("Terminal Server"), 1);
  EXPECT_EQ(COsVersionInfo::HasProductSuite("terminal server"), 0);
  EXPECT_EQ(COsVersionInfo::HasProductSuite("Terminal"), 0);
  // This record has neither suite bits nor the suite test, so the registry list alone makes it a
  // terminal server.
  EXPECT_EQ(COsVersionInfo(NtFacts(4, 0, 1381, kServer, 0)).GetPlatformKind(),
            COsVersionInfo::kPlatformTerminalServer);
}

TEST(COsVersionInfoTest, UnixNames) {
  EXPECT_STREQ(COsVersionInfo::GetUnixName(12), "Linux");
  EXPECT_STREQ(COsVersionInfo::GetUnixName(17), "iOS");
  // 18 is the first number past the Unix identifiers 12 to 17.
  EXPECT_STREQ(COsVersionInfo::GetUnixName(18), "unknown Unix");
}

TEST(COsVersionInfoTest, ThisSystemIsLinuxWithTheKernelRelease) {
  struct utsname t_Names;
  ASSERT_EQ(uname(&t_Names), 0);
  COsVersionInfo t_Info;
  EXPECT_EQ(t_Info.GetOsId(), COsVersionInfo::kLinux);
  const std::string t_Release = t_Names.release;
  const std::string t_Numbers = std::to_string(t_Info.GetMajor()) + "." + std::to_string(t_Info.GetMinor()) + "." +
                                std::to_string(t_Info.GetBuild());
  // Compares only the leading part: a release "6.8.0-45-generic" must start with "6.8.0", and the
  // rest is free.
  EXPECT_EQ(t_Release.compare(0, t_Numbers.size(), t_Numbers), 0) << t_Release << " vs " << t_Numbers;
  // The full release text stands where Windows shows its service pack, so it follows the build.
  EXPECT_EQ(std::string(t_Info.GetDescription()),
            "Linux " + std::to_string(t_Info.GetMajor()) + "." + std::to_string(t_Info.GetMinor()) + "  (Build " +
                std::to_string(t_Info.GetBuild()) + ") " + t_Release);
}

}  // namespace
