#include "base/CExceptionReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/CError.h"
#include "base/TraceEscape.h"

namespace {

struct ExceptionName {
  uint32_t m_Code;
  const char* m_pName;
};

// GetExceptionName searches this from the top and takes the first match. The codes are distinct,
// so the order of the rows has no effect.
constexpr ExceptionName s_Names[] = {
    {0xC0000005u, "ACCESS_VIOLATION"},
    {0x80000002u, "DATATYPE_MISALIGNMENT"},
    {0x80000003u, "BREAKPOINT"},
    {0x80000004u, "SINGLE_STEP"},
    {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "FLT_INEXACT_RESULT"},
    {0xC0000090u, "FLT_INVALID_OPERATION"},
    {0xC0000091u, "FLT_OVERFLOW"},
    {0xC0000092u, "FLT_STACK_CHECK"},
    {0xC0000093u, "FLT_UNDERFLOW"},
    {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "INT_OVERFLOW"},
    {0xC0000096u, "PRIV_INSTRUCTION"},
    {0xC0000006u, "IN_PAGE_ERROR"},
    {0xC000001Du, "ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "NONCONTINUABLE_EXCEPTION"},
    {0xC00000FDu, "STACK_OVERFLOW"},
    {0xC0000026u, "INVALID_DISPOSITION"},
    {0x80000001u, "GUARD_PAGE"},
    {0xC0000008u, "INVALID_HANDLE"},
};

using Hex = unsigned long long;

// Module, segment and offset of an address; empty and 0 when it lies in no
// loaded file.
struct Location {
  char m_Module[CExceptionReport::kModuleNameSize] = "";
  uint32_t m_Section = 0;
  uintptr_t m_Offset = 0;

  explicit Location(uintptr_t a_Address) {
    char t_Module[CExceptionReport::kModuleNameSize];
    if (!CExceptionReport::GetLogicalAddress(a_Address, t_Module, sizeof t_Module, m_Section, m_Offset)) {
      m_Section = 0;
      m_Offset = 0;
      return;
    }
    // A file name is a value: it must not end the report's line.
    size_t t_Consumed = 0;
    const size_t t_Length = EscapeInto(m_Module, sizeof m_Module - 1, t_Module, strlen(t_Module), t_Consumed);
    m_Module[t_Length] = '\0';
  }
};

}  // namespace

const char* CExceptionReport::GetExceptionName(uint32_t a_Code) {
  for (const ExceptionName& t_Row : s_Names) {
    if (t_Row.m_Code == a_Code) return t_Row.m_pName;
  }
  return "unknown";
}

int32_t CExceptionReport::GetLogicalAddress(uintptr_t a_Address, char* a_pModule, uint32_t a_Size,
                                            uint32_t& a_Section, uintptr_t& a_Offset) {
  return platform::LocateAddress(a_Address, a_pModule, a_Size, &a_Section, &a_Offset) ? 1 : 0;
}

int32_t CExceptionReport::Print(const char* a_pFormat, ...) {
  // The last character is kept for the terminating zero, so a cursor of 31999 means that the text
  // is full.
  if (m_Cursor >= kTextSize - 1) return 0;
  // The room includes the terminating zero: at cursor 31900 it is 100, enough for 99 characters of
  // output.
  const size_t t_Room = kTextSize - m_Cursor;
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  const int t_Wanted = std::vsnprintf(m_Text + m_Cursor, t_Room, a_pFormat, t_Args);
  va_end(t_Args);
  // A negative result is a formatting error. Putting the zero back at the cursor drops whatever
  // was written before the error.
  if (t_Wanted <= 0) {
    m_Text[m_Cursor] = '\0';
    return 0;
  }
  // Output that does not fit is cut at the end of the text.
  const size_t t_Written = static_cast<size_t>(t_Wanted) < t_Room ? static_cast<size_t>(t_Wanted) : t_Room - 1;
  // vsnprintf answers the length it wanted, not the length it wrote. With room for 100 and 250
  // wanted, the cursor moves by 99 and stands on the terminating zero, where the next Print goes
  // on.
  m_Cursor += t_Written;
  return static_cast<int32_t>(t_Written);
}

void CExceptionReport::PrintAddressLine(uintptr_t a_Address, uintptr_t a_Frame) {
  const Location t_At(a_Address);
  Print("%016llX  %016llX  %04X:%016llX %s\r\n", static_cast<Hex>(a_Address), static_cast<Hex>(a_Frame),
        t_At.m_Section, static_cast<Hex>(t_At.m_Offset), t_At.m_Module);
}

void CExceptionReport::WalkStack(const platform::FaultRecord& a_Fault) {
  Print("\r\nCall stack:\r\n");
  Print("Address           Frame             Logical addr          Module\r\n");
  // The faulting instruction heads the list with RBP as its frame; the return addresses of its
  // callers follow.
  PrintAddressLine(a_Fault.rip, a_Fault.rbp);
  // The second bound keeps the loop within kMaxFrames even if the record holds a larger count.
  for (size_t t_i = 0; t_i < a_Fault.frameCount && t_i < platform::FaultRecord::kMaxFrames; ++t_i) {
    PrintAddressLine(a_Fault.frames[t_i].returnAddress, a_Fault.frames[t_i].frame);
  }
}

const char* CExceptionReport::Generate(const platform::FaultRecord& a_Fault) {
  m_Cursor = 0;
  m_Text[0] = '\0';
  Print("//=====================================================\r\n");
  Print("Exception code: %08X %s\r\n", a_Fault.code, GetExceptionName(a_Fault.code));
  const Location t_Fault(a_Fault.instructionAddress);
  Print("Fault address:  %016llX %02X:%016llX %s\r\n", static_cast<Hex>(a_Fault.instructionAddress),
        t_Fault.m_Section, static_cast<Hex>(t_Fault.m_Offset), t_Fault.m_Module);
  Print("\r\nRegisters:\r\n");
  const struct {
    const char* m_pName;
    uint64_t m_Value;
  } t_Registers[] = {
      {"RAX", a_Fault.rax}, {"RBX", a_Fault.rbx}, {"RCX", a_Fault.rcx}, {"RDX", a_Fault.rdx},
      {"RSI", a_Fault.rsi}, {"RDI", a_Fault.rdi}, {"R8", a_Fault.r8},   {"R9", a_Fault.r9},
      {"R10", a_Fault.r10}, {"R11", a_Fault.r11}, {"R12", a_Fault.r12}, {"R13", a_Fault.r13},
      {"R14", a_Fault.r14}, {"R15", a_Fault.r15},
  };
  for (const auto& t_Register : t_Registers) {
    Print("%s:%016llX\r\n", t_Register.m_pName, static_cast<Hex>(t_Register.m_Value));
  }
  Print("CS:RIP:%04X:%016llX\r\n", a_Fault.cs, static_cast<Hex>(a_Fault.rip));
  Print("SS:RSP:%04X:%016llX  RBP:%016llX\r\n", a_Fault.ss, static_cast<Hex>(a_Fault.rsp),
        static_cast<Hex>(a_Fault.rbp));
  Print("DS:%04X  ES:%04X  FS:%04X  GS:%04X\r\n", a_Fault.ds, a_Fault.es, a_Fault.fs, a_Fault.gs);
  Print("Flags:%08X\r\n", static_cast<uint32_t>(a_Fault.flags));
  WalkStack(a_Fault);
  Print("\r\n");
  // The answer points into this object: it ends with the object, and the next Generate overwrites
  // it.
  return m_Text;
}

int32_t CExceptionReport::RunGuarded(void (*a_pFunction)(void*), void* a_pArgument) {
  // On the stack, reserved before the call: a fault inside the allocator
  // leaves its lock held, so nothing after the fault may allocate or free.
  CExceptionReport t_Report;
  platform::FaultRecord t_Fault;
  if (platform::RunGuarded(a_pFunction, a_pArgument, &t_Fault)) return 1;
  t_Report.WriteToTrace(t_Fault);
  return 0;
}

void CExceptionReport::WriteToTrace(const platform::FaultRecord& a_Fault) {
  const char* const t_pText = Generate(a_Fault);
  // The report's first line is a numbered trace line; the rest follows as
  // it is, since its line ends are the report's own (module names in it
  // were escaped as they were printed).
  const char* const t_pEnd = strstr(t_pText, "\r\n");
  if (t_pEnd == nullptr) {
    CError::WriteLine(t_pText);
    return;
  }
  char t_First[128];
  const size_t t_Length = std::min(static_cast<size_t>(t_pEnd - t_pText), sizeof t_First - 1);
  memcpy(t_First, t_pText, t_Length);
  t_First[t_Length] = '\0';
  if (CError::WriteLine(t_First) != 1) return;
  CError::WriteRaw(t_pEnd + 2, static_cast<uint32_t>(strlen(t_pEnd + 2)));
  CError::WriteRaw("\r\n", 2);
}
