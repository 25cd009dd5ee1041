#include "wrappers/core/RemoteCall.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/CallFrame.h"

namespace {

constexpr size_t kBufferSlack = sizeof(int64_t);

// The frame a "CWRExecute" runs; none (after the rule's line) when none is selected.
const CallFrame* PendingFrame(const CWrapper& a_Container, const RemoteCallRules& a_Rules) {
  if (!a_Container.HasCallFrame()) {
    if (a_Rules.noFrameText != nullptr) LogTrace("%s", a_Rules.noFrameText);
    return nullptr;
  }
  return a_Container.TopCallFrame();
}

// Runs the pending frame with its output placed, the container in argument 1
// where the rules want it and `a_Length` in its length slot, if it has one; a
// frame whose arguments could not be placed is dropped.
int32_t RunPendingFrame(CWrapper& a_Container, const RemoteCallRules& a_Rules, bool a_OutputPlaced, int32_t a_Length) {
  const CallFrame* frame = a_Container.TopCallFrame();
  bool placed = a_OutputPlaced;
  if (placed && a_Rules.containerInSlot1 && frame->outputArgIndex != 1) {
    placed = a_Container.SetFunctionArgument(1, a_Container.GetHandle()) != 0;
  }
  if (placed && frame->lengthArgIndex > 0)
    placed = a_Container.SetFunctionArgument(frame->lengthArgIndex, a_Length) != 0;
  if (!placed) {
    a_Container.PopCallFrame();
    return 0;
  }
  return a_Container.ExecuteFunction() != 0 ? 1 : 0;
}

}  // namespace

void* ZeroedResultBuffer(int32_t a_Size) {
  return std::calloc(static_cast<size_t>(std::max(a_Size, 0)) + kBufferSlack, 1);
}

int32_t RealLength(const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  if (a_pValue == nullptr) return 0;
  switch (a_Type) {
    case PROPERTY_STRING:
      return static_cast<int32_t>(std::min<size_t>(std::strlen(static_cast<const char*>(a_pValue)) + 1, INT32_MAX));
    case PROPERTY_INT:
    case PROPERTY_LONG:
      return sizeof(int32_t);
    case PROPERTY_BYTEARRAY:
      return std::max(a_Length, 0);
    default:
      return 0;
  }
}

int32_t RemoteCallGet(CWrapper& a_Container, const RemoteCallRules& a_Rules, void** a_ppBuffer, int32_t* a_pLength) {
  const CallFrame* frame = PendingFrame(a_Container, a_Rules);
  if (frame == nullptr) return 0;
  const int32_t size = std::max(*a_pLength, 0);
  void* buffer = ZeroedResultBuffer(size);
  *a_ppBuffer = buffer;
  const bool placed = buffer != nullptr &&
                      a_Container.SetFunctionArgument(frame->outputArgIndex, reinterpret_cast<intptr_t>(buffer)) != 0;
  return RunPendingFrame(a_Container, a_Rules, placed, size);
}

int32_t RemoteCallSet(CWrapper& a_Container, const RemoteCallRules& a_Rules, const void* a_pValue, PropertyType a_Type,
                      int32_t a_Length) {
  const CallFrame* frame = PendingFrame(a_Container, a_Rules);
  if (frame == nullptr) return 0;
  const intptr_t value = reinterpret_cast<intptr_t>(a_pValue);
  // A pointer value is the client's own number: only what was handed out.
  const bool placed = a_Type == PROPERTY_POINTER
                          ? a_Container.SetClientPointerArgument(frame->outputArgIndex, value) != 0
                          : a_Container.SetFunctionArgument(frame->outputArgIndex, value) != 0;
  // A text's length is counted only for a function that takes one.
  return RunPendingFrame(a_Container, a_Rules, placed,
                         frame->lengthArgIndex > 0 ? RealLength(a_pValue, a_Type, a_Length) : 0);
}
