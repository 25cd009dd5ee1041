// The run of a function called by name ("CWRExecute", after a "CWRFunction"
// selected it), shared by every wrapper: the core runs it, and so do the
// wrappers written directly on CEngineWrapper.
#pragma once

#include <cstdint>

#include "wrappers/dispatch/CEngineWrapper.h"

class CWrapper;

struct RemoteCallRules {
  // The container's handle goes into argument 1 unless the row's output slot
  // is 1: the function-table stubs resolve it to the container.
  bool containerInSlot1 = false;
  // The line when no function is selected; none writes none.
  const char* noFrameText = "keine Funktion f\xFCr Execute()";
};

// A read of "CWRExecute": a zeroed result buffer of `*a_pLength` bytes goes
// into the output slot (and into `*a_ppBuffer`, also on failure, for the
// caller to free), its length into the length slot, then the call. 1 when
// every slot was set and the function answered non-zero.
int32_t RemoteCallGet(CWrapper& a_Container, const RemoteCallRules& a_Rules, void** a_ppBuffer, int32_t* a_pLength);
// A write of "CWRExecute": the value (a pointer value only when the container
// handed it out) into the output slot, its real length into the length slot.
int32_t RemoteCallSet(CWrapper& a_Container, const RemoteCallRules& a_Rules, const void* a_pValue, PropertyType a_Type,
                      int32_t a_Length);

// A zeroed result buffer of `a_Size` bytes (none below 0 counts as 0), with
// room beyond it so that a callee writing its fixed-size word never runs past.
void* ZeroedResultBuffer(int32_t a_Size);
// The bytes a value really occupies, what reaches an engine or a callee as its
// length in place of the dispatcher's -1: text with its NUL, 4 for a number,
// the byte count of a byte array, 0 for a pointer or no value. Engines built
// for this port rely on it (docs/engines.md).
int32_t RealLength(const void* a_pValue, PropertyType a_Type, int32_t a_Length);
