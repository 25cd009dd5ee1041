// The callback sink of the out-of-process road: callbacks that the host
// relays for a request reach the static Java method NembraStub.callback on
// the Java thread that waits for the request.
#include <cstring>

#include "bridges/common/JavaCells.h"
#include "bridges/jkelvu-ipc/IpcBridge.h"
#include "transport/CArgument.h"
#include "transport/Log.h"

namespace {

// The class, the callback array and one element at a time.
constexpr jint LOCAL_REFERENCES = 8;

// In Windows-1252, as every text of the log: "während" with the byte E4.
constexpr char NATIVE_EXCEPTION[] = "!!! native Exception w\xE4hrend callback[][]";

// False when the callback ended in an exception (a Java one, cleared, or a
// JNI failure); the cells then stay as they are.
bool CallJava(JNIEnv* a_pEnv, int32_t a_Argc, CArgument* a_pArgv, int64_t a_Handle) {
  javacells::BridgeClassRefs t_Refs;
  if (!g_javaClasses.Get(a_pEnv, &t_Refs)) {
    LogTrace("callback() failed: boolean NembraStub.callback(byte[][]) not found");
    return true;
  }
  // Element 0: the queue handle, all 64 bits of it, big-endian.
  CArgument t_HandleCell;
  t_HandleCell.SetPointer(static_cast<intptr_t>(a_Handle));
  unsigned char t_Head[8] = {};
  std::memcpy(t_Head, t_HandleCell.data, sizeof t_Head);
  jobjectArray t_Array = javacells::NewCallbackArray(a_pEnv, t_Refs.byteArray, t_Head, a_pArgv, a_Argc);
  if (t_Array == nullptr) {
    javacells::ClearPendingException(a_pEnv);
    return false;
  }
  LogTrace("calling callback(byte[][]) auf (Class=%p, Method=%p)", static_cast<void*>(t_Refs.stub),
           static_cast<void*>(t_Refs.callback));
  const jboolean t_Answer = a_pEnv->CallStaticBooleanMethod(t_Refs.stub, t_Refs.callback, t_Array);
  LogTrace("back from Java");
  if (javacells::ClearPendingException(a_pEnv)) return false;
  if (t_Answer == JNI_FALSE) LogTrace("callback() failed: Java returns false");
  // The answer is read back all the same.
  if (!javacells::ReadCallbackArray(a_pEnv, t_Array, a_pArgv, a_Argc)) {
    javacells::ClearPendingException(a_pEnv);
    return false;
  }
  return true;
}

}  // namespace

void ForwardCallback(int32_t a_Argc, CArgument* a_pArgv, int64_t a_Handle) {
  try {
    if (a_Argc <= 0 || a_pArgv == nullptr) {
      LogTrace("callback() failed: no Job-Handle");
      return;
    }
    JavaVM* t_pVm = g_javaVM;
    if (t_pVm == nullptr) {
      LogTrace("callback() failed: no JVM");
      return;
    }
    JNIEnv* t_pEnv = nullptr;
    if (t_pVm->GetEnv(reinterpret_cast<void**>(&t_pEnv), JNI_VERSION_1_2) != JNI_OK) {
      LogTrace("callback() failed: no JavaEnv");
      return;
    }
    // Java code must not run over an exception that is already on its way.
    if (t_pEnv->ExceptionCheck() == JNI_TRUE) return;
    // A job may call back many times from one native frame: each callback
    // frees its own references.
    if (t_pEnv->PushLocalFrame(LOCAL_REFERENCES) != JNI_OK) {
      javacells::ClearPendingException(t_pEnv);
      return;
    }
    bool t_Completed = true;
    try {
      t_Completed = CallJava(t_pEnv, a_Argc, a_pArgv, a_Handle);
    } catch (...) {
      javacells::ClearPendingException(t_pEnv);
      t_Completed = false;
    }
    t_pEnv->PopLocalFrame(nullptr);
    if (!t_Completed) LogTrace("%s", NATIVE_EXCEPTION);
  } catch (...) {
    LogTrace("%s", NATIVE_EXCEPTION);
  }
}
