/*
 * Turns a COsVersionFacts record into an operating-system identifier, an edition, version numbers
 * and terminal-server state, and joins them into one line of text. ReadWin32 fetches the system's
 * record and hands it to Apply, which also serves the constructor that takes a record. Apply
 * stores the record in m_Facts first, because IsTerminalServer, ReadCitrix and Classify read it
 * from there. A Unix record is done once its numbers are copied; a Windows record goes through the
 * terminal-server test and then Classify. GetDescription and Trace work from the stored results
 * and change nothing.
 */
#include "base/COsVersionInfo.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "base/CError.h"
#include "platform/Registry.h"
#include "platform/SystemFacts.h"

namespace {

struct NameRow {
  int32_t m_Id;
  const char* m_pName;
};

// Every name ends with a blank: the description joins them without one.
constexpr NameRow s_OsNames[] = {
    {1, "Windows NT "},
    {2, "Windows NT "},
    {3, "Windows 2000 "},
    {4, "Windows 95 "},
    {5, "Windows 98 "},
    {6, "Windows ME "},
    {19, "Windows XP "},
    {20, "Windows Server 2003 "},
    {21, "Windows XP Professional x64 Edition "},
    {26, "Windows Vista "},
    {27, "Windows Server Longhorn "},
    {28, "Windows 7 "},
    {29, "Windows Server 2008 R2 "},
    {30, "Windows Server 2003 R2 "},
    {31, "Windows Storage Server 2003 "},
    {32, "Windows Home Server "},
    {33, "Windows 8 "},
    {34, "Windows Server 2012 "},
    {35, "Windows 8.1 "},
    {36, "Windows Server 2012 R2 "},
};

constexpr NameRow s_EditionTexts[] = {
    {1, "Personal "},
    {2, "Professional "},
    {3, "Server "},
    {4, "Datacenter Server "},
    {5, "Web Edition "},
    {6, "Enterprise "},
    {7, "TabletPC "},
    {8, "Datacenter Edition for Itanium-based Systems "},
    {9, "Enterprise Edition for Itanium-based Systems "},
    {10, "Datacenter x64 Edition "},
    {11, "Enterprise x64 Edition "},
    {12, "Standard x64 Edition "},
    {13, "Standard "},
};

// Unlike the Windows names these have no closing blank; GetDescription adds it for the identifiers
// 12 to 17, a range that must match these rows.
constexpr NameRow s_UnixNames[] = {
    {12, "Linux"}, {13, "Sun OS"}, {14, "IBM AIX"}, {15, "HP-UX"}, {16, "Android"}, {17, "iOS"},
};

// Compares row by row because the identifiers have gaps (6 is followed by 19) and cannot serve as
// array positions.
template <size_t N>
const char* FindName(const NameRow (&a_Rows)[N], int32_t a_Id, const char* a_pMissing) {
  for (const NameRow& t_Row : a_Rows) {
    if (t_Row.m_Id == a_Id) return t_Row.m_pName;
  }
  return a_pMissing;
}

// The same bit as kSuiteEnterprise: version 5.1 reads it as Personal, 5.0 and 5.2 as Enterprise.
// The two constants named Exact are compared with the whole mask, so one more bit prevents the
// match.
constexpr uint32_t kSuitePersonalExact = 0x0002;
constexpr uint32_t kSuiteEnterprise = 0x0002;
constexpr uint32_t kSuiteDatacenter = 0x0080;
constexpr uint32_t kSuiteProfessionalExact = 0x0100;
constexpr uint32_t kSuiteBlade = 0x0400;
constexpr uint32_t kSuiteStorageServer = 0x2000;
constexpr uint32_t kSuiteComputeServer = 0x4000;
constexpr uint32_t kSuiteHomeServer = 0x8000;

const char* const s_ProductOptionsKey = "System\\CurrentControlSet\\Control\\ProductOptions";
const char* const s_CitrixKey = "Software\\Citrix\\Citrix Management Console";

// Leading decimal digits of a_pText from *a_ppNext on; the pointer moves past
// them and one following separator.
int32_t TakeNumber(const char*& a_pNext, const char* a_pEnd, char a_Separator) {
  int32_t t_Value = 0;
  auto [t_pAfter, t_Error] = std::from_chars(a_pNext, a_pEnd, t_Value);
  // A part without a number, or with one too large for int32_t, counts as 0; the pointer still
  // moves on below, so the next call starts at the next part.
  if (t_Error != std::errc()) t_Value = 0;
  a_pNext = t_pAfter;
  while (a_pNext < a_pEnd && *a_pNext != a_Separator) ++a_pNext;
  if (a_pNext < a_pEnd) ++a_pNext;
  return t_Value;
}

// (major, minor, build) from a kernel release such as "6.1.0-18-amd64".
void ParseRelease(const char* a_pText, uint32_t& a_Major, uint32_t& a_Minor, uint32_t& a_Build) {
  const char* t_pNext = a_pText;
  const char* t_pEnd = a_pText + std::strlen(a_pText);
  a_Major = static_cast<uint32_t>(TakeNumber(t_pNext, t_pEnd, '.'));
  a_Minor = static_cast<uint32_t>(TakeNumber(t_pNext, t_pEnd, '.'));
  // "6.1.0-18-amd64" gives 6, 1 and 0, the last call passing over "-18-amd64" in search of a dot.
  // A release of just "6.1" has nothing left here and gives 0.
  a_Build = static_cast<uint32_t>(TakeNumber(t_pNext, t_pEnd, '.'));
}

}  // namespace

COsVersionFacts ReadSystemOsVersionFacts() {
  COsVersionFacts t_Facts;
  platform::KernelFacts t_Kernel;
  // The default record has m_UnixId 0, so Apply takes the Windows path, where version value 0 fits
  // no rule and the identifier stays 0.
  if (!platform::ReadKernelFacts(&t_Kernel)) return t_Facts;
  t_Facts.m_UnixId = COsVersionInfo::kLinux;
  t_Facts.m_UnixSysname = t_Kernel.sysname.c_str();
  t_Facts.m_UnixRelease = t_Kernel.release.c_str();
  t_Facts.m_UnixVersion = t_Kernel.version.c_str();
  t_Facts.m_UnixMachine = t_Kernel.machine.c_str();
  ParseRelease(t_Kernel.release.c_str(), t_Facts.m_Major, t_Facts.m_Minor, t_Facts.m_Build);
  t_Facts.m_ServicePack = t_Kernel.release.c_str();
  return t_Facts;
}

COsVersionInfo::COsVersionInfo() { ReadWin32(); }

COsVersionInfo::COsVersionInfo(const COsVersionFacts& a_Facts) { Apply(a_Facts); }

void COsVersionInfo::ReadWin32() {
  CError::Info("COsVersionInfo::ReadWin32()");
  Apply(ReadSystemOsVersionFacts());
}

void COsVersionInfo::Apply(const COsVersionFacts& a_Facts) {
  m_Facts = a_Facts;
  // Clears what an earlier Apply left. ReadCitrix and ParseCitrixVersion rely on these zeros and
  // on the -1 for values they do not set.
  m_OsId = 0;
  m_EditionId = 0;
  m_CitrixMajor = m_CitrixMinor = m_CitrixBuild = 0;
  m_CitrixState = kCitrixNotExamined;
  m_SessionId = -1;
  m_PlatformKind = kPlatformOrdinary;
  m_ServicePack = a_Facts.m_ServicePack;
  if (a_Facts.m_UnixId != 0) {
    // A Unix system has no version value: the release gives the numbers.
    m_OsId = a_Facts.m_UnixId;
    m_Major = static_cast<int32_t>(a_Facts.m_Major);
    m_Minor = static_cast<int32_t>(a_Facts.m_Minor);
    m_Build = static_cast<int32_t>(a_Facts.m_Build);
    return;
  }
  if (IsTerminalServer()) {
    // Set before the call, since ReadCitrix returns at once for any other platform kind.
    m_PlatformKind = kPlatformTerminalServer;
    ReadCitrix();
  }
  // The numbers come from the packed value, not from the record's m_Major and m_Minor: 0x0ECE0205
  // is major 5, minor 2 and, in Classify, build 0x0ECE = 3790. Classify branches on both fields,
  // so they are set first.
  m_Major = static_cast<int32_t>(a_Facts.m_VersionValue & 0xFF);
  m_Minor = static_cast<int32_t>((a_Facts.m_VersionValue >> 8) & 0xFF);
  Classify();
  // Product type and suite mask belong to the extended query; when it failed, the edition drawn
  // from them is withdrawn, while the identifier stays.
  if (!a_Facts.m_ExtendedOk) m_EditionId = 0;
}

void COsVersionInfo::Classify() {
  const COsVersionFacts& t_F = m_Facts;
  const uint32_t t_Value = t_F.m_VersionValue;
  if ((t_Value & 0x80000000u) != 0) {
    if (t_F.m_PlatformId == kPlatformWindows9x) {
      m_Build = static_cast<int32_t>(t_F.m_Build & 0xFFFF);
      m_OsId = (m_Major == 4 && m_Minor == 0) ? 4 : (m_Major == 4 && m_Minor == 10) ? 5 : 6;
    } else if (m_Major == 3) {
      m_OsId = kWin32s;
      // The mask drops the top bit, which is set in this branch: 0x84D20A03 shifts to 0x84D2, and
      // 0x04D2 is build 1234.
      m_Build = static_cast<int32_t>((t_Value >> 16) & 0x7FFF);
    }
    return;
  }
  m_Build = static_cast<int32_t>((t_Value >> 16) & 0x7FFF);
  const bool t_Workstation = t_F.m_ProductType == kWorkstation;
  const uint32_t t_Suite = t_F.m_SuiteMask;
  const uint32_t t_Arch = t_F.m_ProcessorArchitecture;
  if (m_Major == 3) {
    m_OsId = 1;
  } else if (m_Major == 4) {
    m_OsId = 2;
  } else if (m_Major == 5 && m_Minor == 0) {
    m_OsId = 3;
    // Suite masks are compared whole here: 0x02 is Enterprise, but 0x12 equals neither constant
    // and ends as plain Server.
    if (t_Workstation) {
      m_EditionId = 2;
    } else if (t_Suite == kSuiteDatacenter) {
      m_EditionId = 4;
    } else if (t_Suite == kSuiteEnterprise) {
      m_EditionId = 6;
    } else {
      m_EditionId = 3;
    }
  } else if (m_Major == 5 && m_Minor == 1) {
    m_OsId = 19;
    // The tablet flag wins over the suite, so a tablet with mask 0x0002 gets 7, not 1. A mask such
    // as 0x0300 matches neither comparison and leaves the edition at 0.
    if (t_F.m_TabletPc) {
      m_EditionId = 7;
    } else if (t_Suite == kSuitePersonalExact) {
      m_EditionId = 1;
    } else if (t_Suite == kSuiteProfessionalExact) {
      m_EditionId = 2;
    }
  } else if (m_Major == 5 && m_Minor == 2) {
    // The order decides when several facts hold: the R2 flag beats the storage and home server
    // bits, and these beat the 64-bit workstation.
    if (t_F.m_ServerR2) {
      m_OsId = 30;
    } else if (t_Suite & kSuiteStorageServer) {
      m_OsId = 31;
    } else if (t_Suite & kSuiteHomeServer) {
      m_OsId = 32;
    } else if (t_Workstation && t_Arch == kArchitectureAmd64) {
      m_OsId = 21;
    } else {
      m_OsId = 20;
    }
    // Independent of the name chosen above: an x86 server with the R2 flag and mask 0x0002 gets
    // identifier 30 and edition 6.
    if (!t_Workstation) {
      if (t_Arch == kArchitectureIa64) {
        m_EditionId = (t_Suite & kSuiteDatacenter) ? 8 : (t_Suite & kSuiteEnterprise) ? 9 : 0;
      } else if (t_Arch == kArchitectureAmd64) {
        m_EditionId = (t_Suite & kSuiteDatacenter) ? 10 : (t_Suite & kSuiteEnterprise) ? 11 : 12;
      } else if (t_Arch == kArchitectureX86) {
        // On x86 Datacenter, Enterprise and Blade must be the whole mask, unlike the single-bit
        // tests above: 0x0082 gives 0 here but 8 on IA64. Only the compute-server bit may have
        // company, so 0x4010 gives 13.
        m_EditionId = t_Suite == kSuiteDatacenter  ? 4
                      : t_Suite == kSuiteEnterprise ? 6
                      : t_Suite == kSuiteBlade      ? 5
                      : (t_Suite & kSuiteComputeServer) ? 13
                                                         : 0;
      }
    }
  } else if (m_Major >= 6) {
    // Minor 4 and above are newer than the table.
    static constexpr int32_t s_Workstation[] = {26, 28, 33, 35};
    // Both arrays are indexed by the minor number; they must keep equal length, and the limit in
    // the test below must match it.
    static constexpr int32_t s_Server[] = {27, 29, 34, 36};
    if (m_Minor < 4) {
      // Under 6.0 only a domain controller takes the server row, so product type 3 gives 26; under
      // 6.1 it gives 29, because there everything but a workstation counts as a server.
      const bool t_ServerRow = m_Minor == 0 ? t_F.m_ProductType == kDomainController : !t_Workstation;
      m_OsId = t_ServerRow ? s_Server[m_Minor] : s_Workstation[m_Minor];
    }
  }
}

// Below major version 5 the registry's suite list answers; from 5 on the suite mask does, provided
// the suite test can be made.
int32_t COsVersionInfo::IsTerminalServer() const {
  if (m_Facts.m_PlatformId == kPlatformWindows9x) return 0;
  if ((m_Facts.m_VersionValue & 0xFF) < 5) return HasProductSuite("Terminal Server");
  if (!m_Facts.m_CanVerifySuite) return 0;
  return (m_Facts.m_SuiteMask & kSuiteTerminal) != 0 ? 1 : 0;
}

// Matches a whole entry, case included. A null name or a missing registry value gives 0, and since
// empty entries are skipped, an empty name never matches.
int32_t COsVersionInfo::HasProductSuite(const char* a_pName) {
  if (a_pName == nullptr) return 0;
  std::string t_Value;
  if (!platform::CurrentRegistry().GetStringValue(s_ProductOptionsKey, "ProductSuite", &t_Value)) return 0;
  // A multi-string: texts separated by NUL bytes.
  size_t t_Start = 0;
  while (t_Start <= t_Value.size()) {
    size_t t_End = t_Value.find('\0', t_Start);
    if (t_End == std::string::npos) t_End = t_Value.size();
    if (t_End > t_Start && t_Value.compare(t_Start, t_End - t_Start, a_pName) == 0) return 1;
    t_Start = t_End + 1;
  }
  return 0;
}

void COsVersionInfo::ReadCitrix() {
  if (m_PlatformKind != kPlatformTerminalServer) return;
  const platform::Registry& t_Registry = platform::CurrentRegistry();
  std::vector<std::string> t_Names;
  // Success alone counts, as the sign that the key exists; the names are not used.
  if (!t_Registry.GetValueNames(s_CitrixKey, &t_Names)) {
    m_CitrixState = kCitrixMissing;
  } else {
    m_CitrixState = kCitrixFound;
    std::string t_Version;
    if (t_Registry.GetStringValue(s_CitrixKey, "Version", &t_Version) && !t_Version.empty()) {
      ParseCitrixVersion(t_Version.c_str());
    } else {
      m_CitrixMajor = 3;
    }
  }
  // Copied with or without Citrix, because GetCitrixText shows the session in both cases; a
  // negative value leaves -1.
  if (m_Facts.m_SessionId >= 0) m_SessionId = m_Facts.m_SessionId;
}

void COsVersionInfo::ParseCitrixVersion(const char* a_pText) {
  if (a_pText == nullptr) return;
  const char* t_pNext = a_pText;
  const char* t_pEnd = a_pText + std::strlen(a_pText);
  int32_t* const t_Parts[] = {&m_CitrixMajor, &m_CitrixMinor, &m_CitrixBuild};
  for (int32_t* t_pPart : t_Parts) {
    // Parts missing from the text keep their values: "4.5" sets major and minor only. A fourth
    // part is ignored.
    if (t_pNext >= t_pEnd) break;
    *t_pPart = TakeNumber(t_pNext, t_pEnd, '.');
  }
}

// Only the form without Citrix ends in a blank; GetDescription adds another, so two blanks then
// precede the build.
CEString COsVersionInfo::GetCitrixText() const {
  CEString t_Text;
  if (m_CitrixState == kCitrixFound) {
    t_Text.Format("Citrix Version %d.%d.%d SessionID = %d", m_CitrixMajor, m_CitrixMinor, m_CitrixBuild,
                  m_SessionId);
  } else {
    t_Text.Format("SessionID = %d ", m_SessionId);
  }
  return t_Text;
}

const char* COsVersionInfo::GetOsName(int32_t a_Id) { return FindName(s_OsNames, a_Id, ""); }

const char* COsVersionInfo::GetEditionText(int32_t a_Id) { return FindName(s_EditionTexts, a_Id, ""); }

const char* COsVersionInfo::GetUnixName(int32_t a_Id) { return FindName(s_UnixNames, a_Id, "unknown Unix"); }

// For Windows 7 the pieces are "Windows 7 ", an empty edition, "6.1 ", a single blank, "(Build
// 7601) " and the service pack. The version's own blank and the single one make the double blank
// in the result.
CEString COsVersionInfo::GetDescription() const {
  CEString t_Version;
  t_Version.Format("%d.%d ", m_Major, m_Minor);
  CEString t_BuildText;
  if (m_OsId != kWindows95) t_BuildText.Format("(Build %d) ", m_Build);
  CEString t_Name;
  CEString t_Extra;
  if (m_OsId == kWin32s) {
    t_Name.Format("Windows %s Win32s", static_cast<const char*>(t_Version));
    t_Extra = m_Facts.m_Win32sVersion.IsEmpty() ? "<unbekannte Version>" : m_Facts.m_Win32sVersion.Left(64);
  } else {
    if (m_PlatformKind == kPlatformTerminalServer) t_Name = "WTS an ";
    if (m_OsId >= 12 && m_OsId <= 17) {
      t_Name += GetUnixName(m_OsId);
      t_Name += ' ';
    } else {
      t_Name += GetOsName(m_OsId);
    }
    t_Name += GetEditionText(m_EditionId);
    t_Name += t_Version;
    if (m_PlatformKind == kPlatformTerminalServer) {
      t_Name += "TerminalServer ";
      t_Name += GetCitrixText();
    }
    t_Extra = m_ServicePack;
  }
  CEString t_Result;
  // The parts may be long (a release text): join them without the format's cut.
  t_Result = t_Name;
  t_Result += ' ';
  t_Result += t_BuildText;
  t_Result += t_Extra;
  return t_Result;
}

// Writes the raw answers ahead of the derived description, so that an unexpected name can be
// followed back to the facts that led to it.
void COsVersionInfo::Trace() const {
  const COsVersionFacts& t_F = m_Facts;
  CError::Info("OS version information:");
  if (t_F.m_UnixId != 0) {
    CError::Info("    Native/Unix: uname(): %s %s %s %s", static_cast<const char*>(t_F.m_UnixSysname),
                 static_cast<const char*>(t_F.m_UnixRelease), static_cast<const char*>(t_F.m_UnixVersion),
                 static_cast<const char*>(t_F.m_UnixMachine));
  } else {
    CError::Info("    Native/Win32: GetVersion(): 0x%x", t_F.m_VersionValue);
    CError::Info("    Native/Win32: GetVersionEx(): %d.%d.%x, platform: 0x%x", t_F.m_Major, t_F.m_Minor, t_F.m_Build,
                 t_F.m_PlatformId);
    if (t_F.m_ExtendedOk) {
      CError::Info(
          "    Native/Win32: GetVersionEx(EX): %d.%d.%x, platform: 0x%x, product: 0x%x, suite: 0x%x, servicepack: %d.%d",
          t_F.m_Major, t_F.m_Minor, t_F.m_Build, t_F.m_PlatformId, t_F.m_ProductType, t_F.m_SuiteMask,
          t_F.m_ServicePackMajor, t_F.m_ServicePackMinor);
    }
  }
  CError::Info("    Description: %s", static_cast<const char*>(GetDescription()));
}
