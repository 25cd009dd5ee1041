#include "wrappers/dispatch/CallFrame.h"

#include <memory>
#include <new>

#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/FunctionTable.h"

namespace {

constexpr int32_t kVersion = 0x2050003;

// Argument counts and slot indexes of a row are table data; a count outside
// 0 to 4 is not called.
constexpr int32_t kMaxArguments = kCallFrameSlots - 1;

const void* Address(TableFunction a_Function) { return reinterpret_cast<const void*>(a_Function); }

}  // namespace

bool CWrapper::PushCallFrame() {
  CallFrame* frame = new (std::nothrow) CallFrame();
  if (frame == nullptr) {
    LogError("CWrapper::PushCallFrame: no memory");
    return false;
  }
  frame->next = callFrames;
  callFrames = frame;
  return true;
}

void CWrapper::PopCallFrame() {
  CallFrame* frame = callFrames;
  if (frame == nullptr) return;
  callFrames = frame->next;
  delete frame;
}

int32_t CWrapper::SelectFunction(const char* a_pName) {
  return SelectTableFunction(g_functionTable, callFrames, a_pName);
}

bool CWrapper::ReplaceSelectedFunction(TableFunction a_From, TableFunction a_To) {
  if (callFrames == nullptr || callFrames->function != a_From) return false;
  callFrames->function = a_To;
  return true;
}

int32_t CWrapper::SetFunctionArgument(int32_t a_Index, intptr_t a_Value) {
  if (callFrames == nullptr || a_Index < 0 || a_Index >= kCallFrameSlots) return 0;
  callFrames->args[a_Index] = a_Value;
  return 1;
}

int32_t CWrapper::SetClientPointerArgument(int32_t a_Index, intptr_t a_Value) {
  if (!AcceptsClientPointer(a_Value)) {
    LogError("CWrapper::SetClientPointerArgument: %p was not handed out on handle %d",
             reinterpret_cast<void*>(a_Value), handle);
    return 0;
  }
  return SetFunctionArgument(a_Index, a_Value);
}

int32_t CWrapper::ExecuteFunction() {
  CallFrame* frame = callFrames;
  LogTrace("+CWrapper::ExecuteFunction() ptr=%p", frame != nullptr ? Address(frame->function) : nullptr);
  if (frame == nullptr) return 0;
  // Taken off before the call: the function may call back into the client,
  // whose jobs on this container select and run frames of their own. This
  // run consumes this frame, not whatever is on top when it returns.
  callFrames = frame->next;
  std::unique_ptr<CallFrame> consumed(frame);
  int32_t result = 0;
  if (frame->function != nullptr && frame->argCount >= 0 && frame->argCount <= kMaxArguments) {
    LogTrace("Function mit %d Argumenten", frame->argCount);
    // Every row has the one signature: unused arguments are passed as 0.
    intptr_t args[kMaxArguments] = {};
    for (int32_t i = 0; i < frame->argCount; ++i) args[i] = frame->args[i + 1];
    result = frame->function(args[0], args[1], args[2], args[3]);
    LogTrace("Function result %d", result);
  }
  LogTrace("-CWrapper::ExecuteFunction(): t_Result=%i", result);
  return result;
}

int32_t CWrapper::GetVersion(int32_t* a_pVersion) {
  LogTrace("+CWrapper::GetVersion()");
  LogTrace("&a_Version = %p", static_cast<void*>(a_pVersion));
  if (a_pVersion != nullptr) *a_pVersion = kVersion;
  LogTrace("-CWrapper::GetVersion() version=%d", kVersion);
  return 1;
}
