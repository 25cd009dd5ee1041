// The native methods of com.zub.kelvu.jobs.NembraStub for the in-process road.
#include <atomic>
#include <memory>

#include "bridges/common/JavaCells.h"
#include "bridges/common/JavaLibrary.h"
#include "bridges/jkelvu/JKelvu.h"
#include "transport/CArgument.h"
#include "wrappers/dispatch/CWrapper.h"

javacells::BridgeClasses g_javaClasses;

namespace {

// The VM that loaded this library; there is one per process.
std::atomic<JavaVM*> g_pVm{nullptr};

constexpr char WINDOW_HANDLE_JOB[] = "getWin32WindowHandle";

jboolean JNICALL Execute(JNIEnv* a_pEnv, jclass /*stub*/, jobjectArray a_Job, jobject a_Component) {
  try {
    if (!AttachThread()) {
      return JNI_FALSE;
    }
    const jsize t_Count = a_Job != nullptr ? a_pEnv->GetArrayLength(a_Job) : 0;
    std::unique_ptr<CArgument[]> t_Cells(new CArgument[t_Count]);
    if (!javacells::ReadJobArray(a_pEnv, a_Job, t_Cells.get(), t_Count, javacells::NullElement::MARK_NULL)) {
      return JNI_FALSE;  // the VM's exception is pending
    }
    int32_t t_Result = 0;
    if (t_Count > 0 && javacells::IsText(t_Cells[0], WINDOW_HANDLE_JOB)) {
      t_Result = GetWin32WindowHandle(a_pEnv, a_Component, t_Cells.get(), t_Count);
    } else if (t_Count > 0) {
      JavaVM* t_pVm = g_pVm.load(std::memory_order_relaxed);
      if (t_pVm == nullptr && a_pEnv->GetJavaVM(&t_pVm) != JNI_OK) {
        t_pVm = nullptr;
      }
      t_Result = CWrapper::Execute(t_Count, t_Cells.get(), t_pVm, 0);
    }
    if (!javacells::WriteCells(a_pEnv, a_Job, 0, t_Cells.get(), t_Count, javacells::References::KEEP_UNTIL_RETURN)) {
      return JNI_FALSE;
    }
    return t_Result != 0 ? JNI_TRUE : JNI_FALSE;
  } catch (...) {
    try {
      javacells::ThrowNative(a_pEnv, javacells::NATIVE_FAILURE);
    } catch (...) {
    }
    return JNI_FALSE;
  }
}

jboolean JNICALL SetNativeLibPath(JNIEnv* /*env*/, jclass /*stub*/, jstring /*path*/) {
  // The engines are always loaded from this library's own directory.
  return JNI_TRUE;
}

// `execute` of this road takes the job array first; the queue client's takes
// a queue handle first and is left to that library.
const javacells::StubNative kNatives[] = {
    {"execute", "([[B*)Z", reinterpret_cast<void*>(&Execute)},
    {"setNativeLibPath", "(Ljava/lang/String;)Z", reinterpret_cast<void*>(&SetNativeLibPath)},
};

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* a_pVm, void* /*reserved*/) {
  g_pVm.store(a_pVm, std::memory_order_relaxed);
  return javacells::OnLoad(a_pVm, kNatives, sizeof kNatives / sizeof kNatives[0]);
}

JNIEXPORT void JNI_OnUnload(JavaVM* a_pVm, void* /*reserved*/) { javacells::OnUnload(a_pVm, g_javaClasses); }

}  // extern "C"
