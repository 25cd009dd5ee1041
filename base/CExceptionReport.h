// CExceptionReport: the plain-text report of a fault caught in a guarded
// call (platform/FaultGuard.h): the exception code and its name, the fault
// address as module, segment and offset, the x86-64 registers and the call
// stack along the frame pointers. Lines end with CR LF; addresses and
// registers have 16 hexadecimal digits.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "platform/FaultGuard.h"

class CExceptionReport {
 public:
  // The text holds this many characters, the terminating zero included.
  static constexpr size_t kTextSize = 32000;
  static constexpr size_t kModuleNameSize = 260;

  CExceptionReport() = default;
  CExceptionReport(const CExceptionReport&) = delete;
  CExceptionReport& operator=(const CExceptionReport&) = delete;

  // Writes the report of the fault from the start of the text; answers it.
  const char* Generate(const platform::FaultRecord& a_Fault);
  // printf-style output at the cursor, cut to the room that is left;
  // answers the characters written (0 once the text is full).
  int32_t Print(const char* a_pFormat, ...) __attribute__((format(printf, 2, 3)));
  void WalkStack(const platform::FaultRecord& a_Fault);
  const char* GetText() const { return m_Text; }

  // Runs a_pFunction(a_pArgument) guarded: 1 when it returned; 0 after a
  // fault, whose report then went into the calling thread's trace, its
  // first line numbered. Nothing is allocated after the fault. What the
  // caller does about the failed call is its own affair.
  static int32_t RunGuarded(void (*a_pFunction)(void*), void* a_pArgument);
  // The report of a_Fault into the calling thread's trace.
  void WriteToTrace(const platform::FaultRecord& a_Fault);

  // The name of an exception code, "unknown" for a code outside the table.
  static const char* GetExceptionName(uint32_t a_Code);
  // 1 with the module's file name, segment number (the first is 1) and the
  // offset in it; 0 when the address lies in no loaded file.
  static int32_t GetLogicalAddress(uintptr_t a_Address, char* a_pModule, uint32_t a_Size, uint32_t& a_Section,
                                   uintptr_t& a_Offset);

 private:
  // One line for an address: the address, its frame, segment:offset, module.
  void PrintAddressLine(uintptr_t a_Address, uintptr_t a_Frame);

  char m_Text[kTextSize] = {};
  size_t m_Cursor = 0;
};
