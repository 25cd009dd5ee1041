/*
 * Gathers the user, host and terminal client names and counts the machine's processors, for
 * reports in the trace. CUserInfo::Read goes through the two free functions, which warn and leave
 * their outputs alone when the platform gives no name. The processor count asks its questions
 * through a Probe, so the same arithmetic runs on the real CPUID or on a test's table. CpuCount
 * first checks the capability, then pins the calling thread to its processors in turn to read
 * their APIC ids, and gives the thread its old set back.
 */
#include "base/SystemInfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CError.h"
#include "base/Utility.h"
#include "platform/SystemError.h"
#include "platform/SystemFacts.h"

namespace {

constexpr size_t kComputerNameSize = 50;

class SystemCpuProbe : public CCpuInfo::Probe {
 public:
  bool CpuId(uint32_t a_Leaf, uint32_t (&a_Registers)[4]) override {
    platform::CpuIdRegisters t_R;
    // The caller's registers stay untouched when CPUID fails; otherwise they come as EAX, EBX,
    // ECX, EDX, the order the indexes further down rely on.
    if (!platform::CpuId(a_Leaf, &t_R)) return false;
    a_Registers[0] = t_R.eax;
    a_Registers[1] = t_R.ebx;
    a_Registers[2] = t_R.ecx;
    a_Registers[3] = t_R.edx;
    return true;
  }
  uint32_t ProcessorCount() override { return platform::OnlineProcessorCount(); }
  std::vector<int> ThreadProcessors() override { return platform::ThreadProcessors(); }
  // Four online processors give {0, 1, 2, 3}. CpuCount compares this list with the thread's as
  // vectors, so the order counts too.
  std::vector<int> SystemProcessors() override {
    std::vector<int> t_All;
    for (uint32_t t_i = 0; t_i < platform::OnlineProcessorCount(); ++t_i) t_All.push_back(static_cast<int>(t_i));
    return t_All;
  }
  bool Pin(int a_Processor) override { return platform::PinThreadToProcessor(a_Processor); }
  bool Restore(const std::vector<int>& a_Processors) override { return platform::SetThreadProcessors(a_Processors); }
};

}  // namespace

int32_t GetUsername(CEString& a_User, CEString& a_Domain, CEString& a_Account) {
  if (IsWindows9x()) return 1;
  // Clearing the code first keeps an earlier failure from being reported as the reason for an
  // empty name.
  platform::SetLastSystemError(0);
  const std::string t_Name = platform::UserName();
  if (t_Name.empty()) {
    const int t_Error = platform::LastSystemError();
    CError::Warning("::GetUsername(): LookupAccountSid() liefert Fehler %d: %s\n", t_Error,
                    static_cast<const char*>(GetSystemErrorText(static_cast<uint32_t>(t_Error))));
    return 0;
  }
  a_User = t_Name.c_str();
  // Domain "LAB" and user "guest" give "LAB\guest"; with an empty domain the caller's account
  // stays as it was.
  if (!a_User.IsEmpty() && !a_Domain.IsEmpty()) a_Account.Format("%s\\%s", static_cast<const char*>(a_Domain),
                                                                   static_cast<const char*>(a_User));
  return 1;
}

int32_t GetComputerInfo(CEString& a_Name) {
  const std::string t_Host = platform::HostName();
  if (t_Host.empty()) {
    const int t_Error = platform::LastSystemError();
    CError::Warning("::GetComputerInfo(): GetComputerName() liefert Fehler %d: %s\n", t_Error,
                    static_cast<const char*>(GetSystemErrorText(static_cast<uint32_t>(t_Error))));
    // The warning may itself change the last error, so the code is put back for the caller.
    platform::SetLastSystemError(t_Error);
    return 0;
  }
  a_Name = t_Host.substr(0, kComputerNameSize - 1).c_str();
  return 1;
}

CUserInfo::CUserInfo() { Read(); }

void CUserInfo::Read() {
  GetUsername(m_UserName, m_Domain, m_Account);
  GetComputerInfo(m_ComputerName);
  const char* t_pClient = getenv("CLIENTNAME");
  m_ClientName = t_pClient != nullptr ? t_pClient : "";
}

void CUserInfo::Trace() const {
  CError::Info("User information:");
  const struct {
    const char* m_pFormat;
    const CEString& m_Value;
  } t_Lines[] = {
      {"    Username    : %s", m_UserName},      {"    Domain      : %s", m_Domain},
      {"    Account     : %s", m_Account},       {"    Computername: %s", m_ComputerName},
      {"    Clientname: %s", m_ClientName},
  };
  for (const auto& t_Line : t_Lines) {
    if (t_Line.m_Value.IsEmpty()) continue;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format comes from the table, so the compiler cannot check it: each entry needs exactly
    // one %s.
    CError::Info(t_Line.m_pFormat, static_cast<const char*>(t_Line.m_Value));
#pragma GCC diagnostic pop
  }
}

CCpuInfo::Probe& CCpuInfo::SystemProbe() {
  // Built on the first call and kept until exit, so the reference stays valid for every caller.
  static SystemCpuProbe s_Probe;
  return s_Probe;
}

bool CCpuInfo::IsHyperThreadingCapable(Probe& a_Probe) {
  uint32_t t_Leaf0[4];
  uint32_t t_Leaf1[4];
  if (!a_Probe.CpuId(0, t_Leaf0) || !a_Probe.CpuId(1, t_Leaf1)) return false;
  char t_Vendor[13];
  // The vendor text runs through EBX, EDX, ECX, hence the indexes 1, 3, 2: "Genu", "ineI", "ntel".
  std::memcpy(t_Vendor, &t_Leaf0[1], 4);
  std::memcpy(t_Vendor + 4, &t_Leaf0[3], 4);
  std::memcpy(t_Vendor + 8, &t_Leaf0[2], 4);
  t_Vendor[12] = '\0';
  // EAX 0xF00 gives family 15; 0x600 gives family 6 with extended family 0, which the test below
  // turns down.
  const uint32_t t_Family = (t_Leaf1[0] >> 8) & 0x0F;
  const uint32_t t_ExtendedFamily = (t_Leaf1[0] >> 20) & 0xFF;
  const bool t_Htt = (t_Leaf1[3] & (1u << 28)) != 0;
  return std::strcmp(t_Vendor, "GenuineIntel") == 0 && (t_Family == 15 || t_ExtendedFamily != 0) && t_Htt;
}

int32_t CCpuInfo::CpuCount(uint8_t& a_LogicalPerPackage, uint8_t& a_Count, Probe& a_Probe) {
  a_Count = static_cast<uint8_t>(a_Probe.ProcessorCount() & 0xFF);
  a_LogicalPerPackage = 0;
  if (!IsHyperThreadingCapable(a_Probe)) return kNotCapable;
  uint32_t t_Leaf1[4];
  a_Probe.CpuId(1, t_Leaf1);
  a_LogicalPerPackage = static_cast<uint8_t>((t_Leaf1[1] >> 16) & 0xFF);
  if (a_LogicalPerPackage == 0) {
    a_LogicalPerPackage = 1;
    return kNotCapable;
  }
  // One bit of the APIC id more for each doubling up to the logical count.
  uint32_t t_PhysicalMask = 0xFF;
  // Two logical processors give 0xFE and four give 0xFC; three also give 0xFC, as the reach goes
  // up in powers of two. The cleared bits tell logical processors of one package apart.
  for (uint32_t t_Reach = 1; t_Reach < a_LogicalPerPackage; t_Reach *= 2) t_PhysicalMask = (t_PhysicalMask << 1) & 0xFF;
  const std::vector<int> t_Thread = a_Probe.ThreadProcessors();
  // A thread kept off some processors cannot read all the APIC ids, so nothing is pinned and 255
  // marks the count as unknown.
  if (t_Thread != a_Probe.SystemProcessors()) {
    a_Count = 255;
    return kRestrictedAffinity;
  }
  // Only the calling thread moves, and it gets its processors back.
  bool t_HyperThreading = false;
  for (int t_Processor : t_Thread) {
    if (!a_Probe.Pin(t_Processor)) {
      // Earlier rounds may have moved the thread, so its set goes back on this way out too.
      a_Probe.Restore(t_Thread);
      return kNotCapable;
    }
    uint32_t t_Registers[4];
    if (a_Probe.CpuId(1, t_Registers)) {
      const uint32_t t_ApicId = (t_Registers[1] >> 24) & 0xFF;
      // With mask 0xFE, APIC id 7 leaves 1, a second logical processor in use; ids 0, 2, 4 and 6
      // leave 0.
      if ((t_ApicId & ~t_PhysicalMask & 0xFF) != 0) t_HyperThreading = true;
    }
  }
  a_Probe.Restore(t_Thread);
  if (a_LogicalPerPackage == 1) return kOneLogicalPerPackage;
  if (t_HyperThreading) {
    a_Count = static_cast<uint8_t>(a_Count / a_LogicalPerPackage);
    return kHyperThreadingOn;
  }
  return kHyperThreadingOff;
}

int32_t CCpuInfo::GetCount(Probe& a_Probe) {
  uint8_t t_PerPackage = 0;
  uint8_t t_Count = 0;
  CpuCount(t_PerPackage, t_Count, a_Probe);
  return t_Count;
}

CProcessInfo::CProcessInfo() {
  // This can move the calling thread for a moment, as CpuCount pins it.
  m_ProcessorCount = CCpuInfo::GetCount();
  ReadModuleName();
}

void CProcessInfo::ReadModuleName() { m_ModuleName = platform::MainModuleName().c_str(); }

void CProcessInfo::Trace() const {
  CError::Info("Status information:");
  CError::Info("    %d current internals", m_ProcessorCount);
}
