// COsVersionInfo: the operating system's version, edition and terminal-server
// state, with the description that the trace shows.
//
// The naming rules are pure functions over a COsVersionFacts record, which
// holds what the version queries of the system answer. On Linux the reader
// fills it from uname: the identifier of Linux, the kernel release's numbers
// and its release text in place of a service pack; the Windows rows of the
// tables are reached by records filled by hand.
#pragma once

#include <cstdint>

#include "base/CEString.h"

struct COsVersionFacts {
  // The value of the version query: major in the low byte, minor in the next,
  // the build in bits 16-30, the top bit set outside the NT platform.
  uint32_t m_VersionValue = 0;
  // The plain version query.
  uint32_t m_Major = 0, m_Minor = 0, m_Build = 0, m_PlatformId = 0;
  CEString m_ServicePack;
  // The extended version query.
  int32_t m_ExtendedOk = 0;
  uint32_t m_ProductType = 0, m_SuiteMask = 0, m_ServicePackMajor = 0, m_ServicePackMinor = 0;
  uint32_t m_ProcessorArchitecture = 0;
  int32_t m_ServerR2 = 0, m_TabletPc = 0;
  // Whether the suite test of the version check can be made at all.
  int32_t m_CanVerifySuite = 0;
  // The session id of the process, -1 when it cannot be had.
  int32_t m_SessionId = -1;
  // The "Version" value of section "Win32s" of win32s.ini; empty when missing.
  CEString m_Win32sVersion;
  // A Unix system: its identifier (12 to 17, 0 for Windows) and uname's names.
  int32_t m_UnixId = 0;
  CEString m_UnixSysname, m_UnixRelease, m_UnixVersion, m_UnixMachine;
};

class COsVersionInfo {
 public:
  // Operating-system identifiers that the rules branch on.
  static constexpr int32_t kWindows95 = 4;
  static constexpr int32_t kWin32s = 10;
  static constexpr int32_t kLinux = 12;
  // Platform kinds.
  static constexpr int32_t kPlatformOrdinary = 1;
  static constexpr int32_t kPlatformTerminalServer = 8;
  // Platform ids of the plain version query.
  static constexpr uint32_t kPlatformWin32s = 0;
  static constexpr uint32_t kPlatformWindows9x = 1;
  static constexpr uint32_t kPlatformNt = 2;
  // Product types, processor architectures and suite bits of the extended query.
  static constexpr uint32_t kWorkstation = 1;
  static constexpr uint32_t kDomainController = 2;
  static constexpr uint32_t kArchitectureX86 = 0;
  static constexpr uint32_t kArchitectureIa64 = 6;
  static constexpr uint32_t kArchitectureAmd64 = 9;
  static constexpr uint32_t kSuiteTerminal = 0x10;
  // Citrix states.
  static constexpr int32_t kCitrixNotExamined = 0;
  static constexpr int32_t kCitrixMissing = 1;
  static constexpr int32_t kCitrixFound = 2;

  // Reads the system's facts (ReadWin32).
  COsVersionInfo();
  // Takes the given facts instead of the system's.
  explicit COsVersionInfo(const COsVersionFacts& a_Facts);
  virtual ~COsVersionInfo() = default;

  // The system's facts into the fields; a line first when the thread traces.
  void ReadWin32();
  // The fields from a facts record (steps 3 to 7 of the reader).
  void Apply(const COsVersionFacts& a_Facts);
  CEString GetDescription() const;
  CEString GetCitrixText() const;
  // The report into the calling thread's trace.
  void Trace() const;

  int32_t IsTerminalServer() const;
  void ReadCitrix();
  static int32_t HasProductSuite(const char* a_pName);
  void ParseCitrixVersion(const char* a_pText);

  // The name of an operating-system identifier ("" when none), of an edition
  // and of a Unix identifier.
  static const char* GetOsName(int32_t a_Id);
  static const char* GetEditionText(int32_t a_Id);
  static const char* GetUnixName(int32_t a_Id);

  int32_t GetOsId() const { return m_OsId; }
  int32_t GetPlatformKind() const { return m_PlatformKind; }
  int32_t GetEditionId() const { return m_EditionId; }
  int32_t GetMajor() const { return m_Major; }
  int32_t GetMinor() const { return m_Minor; }
  int32_t GetBuild() const { return m_Build; }
  const CEString& GetServicePack() const { return m_ServicePack; }
  int32_t GetCitrixMajor() const { return m_CitrixMajor; }
  int32_t GetCitrixMinor() const { return m_CitrixMinor; }
  int32_t GetCitrixBuild() const { return m_CitrixBuild; }
  int32_t GetCitrixState() const { return m_CitrixState; }
  int32_t GetSessionId() const { return m_SessionId; }
  const COsVersionFacts& GetFacts() const { return m_Facts; }

 private:
  void Classify();

  int32_t m_OsId = 0;
  int32_t m_PlatformKind = 0;
  int32_t m_EditionId = 0;
  int32_t m_Major = 0;
  int32_t m_Minor = 0;
  int32_t m_Build = 0;
  CEString m_ServicePack;
  int32_t m_CitrixMajor = 0;
  int32_t m_CitrixMinor = 0;
  int32_t m_CitrixBuild = 0;
  int32_t m_CitrixState = kCitrixNotExamined;
  int32_t m_SessionId = -1;
  // What the queries answered, for the trace.
  COsVersionFacts m_Facts;
};

// The facts of the running system.
COsVersionFacts ReadSystemOsVersionFacts();
