// CUserInfo, CProcessInfo and CCpuInfo: the user, host and terminal client,
// the processor count and the process's main module, written to the calling
// thread's trace.
#pragma once

#include <cstdint>
#include <vector>

#include "base/CEString.h"

class CUserInfo {
 public:
  // Reads the names (Read).
  CUserInfo();
  virtual ~CUserInfo() = default;

  void Read();
  void Trace() const;

  const CEString& GetUserName() const { return m_UserName; }
  const CEString& GetDomain() const { return m_Domain; }
  const CEString& GetAccount() const { return m_Account; }
  const CEString& GetComputerName() const { return m_ComputerName; }
  const CEString& GetClientName() const { return m_ClientName; }

 private:
  CEString m_UserName;
  CEString m_Domain;
  CEString m_Account;
  CEString m_ComputerName;
  CEString m_ClientName;
};

// The login name of the process's user. This system has no account domain,
// so the domain stays empty and so does the account ("domain\user"). 1 on
// success; 0 after a warning.
int32_t GetUsername(CEString& a_User, CEString& a_Domain, CEString& a_Account);
// The host name, at most 49 characters; 0 after a warning.
int32_t GetComputerInfo(CEString& a_Name);

// Counts processors over CPUID and the processors the thread may run on,
// telling packages with hyper-threading apart. The probe answers what the
// count asks of the machine; tests give their own.
class CCpuInfo {
 public:
  // Statuses of CpuCount.
  static constexpr int32_t kNotCapable = 0;
  static constexpr int32_t kHyperThreadingOn = 1;
  static constexpr int32_t kOneLogicalPerPackage = 2;
  static constexpr int32_t kHyperThreadingOff = 3;
  static constexpr int32_t kRestrictedAffinity = 4;

  class Probe {
   public:
    virtual ~Probe() = default;
    // CPUID leaf 0 (vendor in EBX, EDX, ECX) and leaf 1; false when missing.
    virtual bool CpuId(uint32_t a_Leaf, uint32_t (&a_Registers)[4]) = 0;
    virtual uint32_t ProcessorCount() = 0;
    // The processors this thread may run on, and all of the system's.
    virtual std::vector<int> ThreadProcessors() = 0;
    virtual std::vector<int> SystemProcessors() = 0;
    // Moves the calling thread to one processor, and back to a set.
    virtual bool Pin(int a_Processor) = 0;
    virtual bool Restore(const std::vector<int>& a_Processors) = 0;
  };

  // The machine's own probe.
  static Probe& SystemProbe();

  static int32_t CpuCount(uint8_t& a_LogicalPerPackage, uint8_t& a_Count, Probe& a_Probe = SystemProbe());
  static int32_t GetCount(Probe& a_Probe = SystemProbe());
  static bool IsHyperThreadingCapable(Probe& a_Probe);
};

class CProcessInfo {
 public:
  // The processor count and the main module's name.
  CProcessInfo();
  virtual ~CProcessInfo() = default;

  void ReadModuleName();
  void Trace() const;

  int32_t GetProcessorCount() const { return m_ProcessorCount; }
  const CEString& GetModuleName() const { return m_ModuleName; }

 private:
  int32_t m_ProcessorCount = 0;
  CEString m_ModuleName;
};
