// The native methods of com.zub.kelvu.jobs.NembraStub for the out-of-process
// road.
#include <cstring>
#include <memory>
#include <string>

#include "bridges/common/JavaCells.h"
#include "bridges/common/JavaLibrary.h"
#include "bridges/jkelvu-ipc/IpcBridge.h"
#include "bridges/jkelvu-ipc/IpcClient.h"
#include "transport/CArgument.h"
#include "transport/Log.h"

// Handed to javacells::OnUnload when the VM unloads this library.
javacells::BridgeClasses g_javaClasses;
// Stays null until RunJob forwards its first job; JNI_OnLoad does not set it.
std::atomic<JavaVM*> g_javaVM{nullptr};

namespace {

constexpr char WINDOW_HANDLE_JOB[] = "getWin32WindowHandle";

// Gives the job's result as a number that Execute turns into a boolean; 0 means failure. Jobs that
// pass both early tests go to the queue named by the handle.
int32_t RunJob(JNIEnv* a_pEnv, jlong a_Handle, CArgument* a_pCells, int32_t a_Count) {
  // A null or empty job array has no cell 0, so this test must come before the one that reads it.
  if (a_Count == 0) return 0;
  // This job is answered here and never reaches the queue: Java gets false.
  if (javacells::IsText(a_pCells[0], WINDOW_HANDLE_JOB)) {
    LogTrace("can't load dll, jawt not available");
    return 0;
  }
  // The VM is stored before the request starts, so it is in place when ForwardCallback is called.
  // If GetJavaVM fails, the value of an earlier job stays.
  JavaVM* t_pVm = nullptr;
  if (a_pEnv->GetJavaVM(&t_pVm) == JNI_OK) g_javaVM = t_pVm;
  return executeRequest(a_Handle, a_Count, a_pCells, ForwardCallback);
}

jlong JNICALL CreateIpcMessageQueue(JNIEnv* a_pEnv, jclass /*stub*/, jint a_Enable, jint a_MaxConcurrent,
                                    jint a_MaxMessageSize, jint a_MaxMessageNumber, jstring a_LibPath) {
  // A C++ exception must not unwind into the VM's frames, so it becomes the handle 0, the same
  // answer as for a disabled queue.
  try {
    if (a_Enable == 0) return 0;
    std::string t_LibPath;
    if (!javacells::ReadString(a_pEnv, a_LibPath, &t_LibPath)) return 0;
    return createIpcMessageQueue(a_Enable, a_MaxConcurrent, a_MaxMessageSize, a_MaxMessageNumber, t_LibPath.c_str());
  } catch (...) {
    return 0;
  }
}

jboolean JNICALL Execute(JNIEnv* a_pEnv, jclass /*stub*/, jlong a_Handle, jobjectArray a_Job,
                         jobject /*component*/) {
  try {
    LogTrace("+execute[][] (von Java)");
    // A null array counts as 0 cells. The zero-length allocation below is valid, and RunJob then
    // returns 0.
    const jsize t_Count = a_Job != nullptr ? a_pEnv->GetArrayLength(a_Job) : 0;
    std::unique_ptr<CArgument[]> t_Cells(new CArgument[t_Count]);
    if (!javacells::ReadJobArray(a_pEnv, a_Job, t_Cells.get(), t_Count, javacells::NullElement::EMPTY)) {
      return JNI_FALSE;  // the VM's exception is pending
    }
    const int32_t t_Result = RunJob(a_pEnv, a_Handle, t_Cells.get(), t_Count);
    // The cells are copied back whatever the result, so values set by a job that returned 0 still
    // reach Java.
    if (!javacells::WriteCells(a_pEnv, a_Job, 0, t_Cells.get(), t_Count, javacells::References::KEEP_UNTIL_RETURN)) {
      return JNI_FALSE;
    }
    LogTrace("-execute[][] (von Java) Result=%d", t_Result);
    return t_Result != 0 ? JNI_TRUE : JNI_FALSE;
  } catch (...) {
    // Logging and throwing may themselves raise a C++ exception; the inner try keeps that one out
    // of the VM too.
    try {
      LogTrace("!!! native Exception in execute[][]");
      javacells::ThrowNative(a_pEnv, javacells::NATIVE_FAILURE);
    } catch (...) {
    }
    return JNI_FALSE;
  }
}

jstring JNICALL GetMqName(JNIEnv* a_pEnv, jclass /*stub*/, jlong a_Handle) {
  try {
    // The string lives until the end of this statement, long enough for NewStringUTF to copy its
    // characters.
    return a_pEnv->NewStringUTF(getMqName(a_Handle).c_str());
  } catch (...) {
    return nullptr;
  }
}

jboolean JNICALL ResetMq(JNIEnv* /*env*/, jclass /*stub*/, jlong a_Handle, jint a_MaxMessageSize, jint /*unused*/) {
  try {
    return resetMq(a_Handle, a_MaxMessageSize) ? JNI_TRUE : JNI_FALSE;
  } catch (...) {
    return JNI_FALSE;
  }
}

// `execute` of this road takes a queue handle first; the in-process one
// takes the job array first and is left to that library.
const javacells::StubNative kNatives[] = {
    {"createIpcMessageQueue", "(IIIILjava/lang/String;)J", reinterpret_cast<void*>(&CreateIpcMessageQueue)},
    {"execute", "(J[[B*)Z", reinterpret_cast<void*>(&Execute)},
    {"getMqName", "(J)Ljava/lang/String;", reinterpret_cast<void*>(&GetMqName)},
    {"resetMq", "(JII)Z", reinterpret_cast<void*>(&ResetMq)},
};

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* a_pVm, void* /*reserved*/) {
  return javacells::OnLoad(a_pVm, kNatives, sizeof kNatives / sizeof kNatives[0]);
}

JNIEXPORT void JNI_OnUnload(JavaVM* a_pVm, void* /*reserved*/) { javacells::OnUnload(a_pVm, g_javaClasses); }

}  // extern "C"
