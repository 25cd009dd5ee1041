// The callback sink of the in-process road: engine callbacks reach the static
// Java method NembraStub.callback on the thread that runs the job.
#include "wrappers/dispatch/ForwardCallback.h"

#include <memory>

#include "bridges/common/JavaCells.h"
#include "bridges/jkelvu/JKelvu.h"
#include "transport/CArgument.h"
#include "wrappers/dispatch/CHandleManager.h"
#include "wrappers/dispatch/CWrapper.h"

namespace {

// The class, the callback array and one element at a time.
constexpr jint LOCAL_REFERENCES = 8;

// Element 0: the place of the queue handle on the out-of-process road.
constexpr unsigned char NO_QUEUE[8] = {};

// The VM of the job that runs on the container named in cell 0.
JavaVM* JobVm(const CArgument& a_HandleCell) {
  CHandleManager* t_pManager = g_handleManager;
  if (t_pManager == nullptr) {
    return nullptr;
  }
  std::shared_ptr<CWrapper> t_Container = t_pManager->Acquire(a_HandleCell.GetLong());
  return t_Container != nullptr ? static_cast<JavaVM*>(t_Container->GetJvm()) : nullptr;
}

void CallJava(JNIEnv* a_pEnv, int32_t a_Count, CArgument* a_pCells) {
  javacells::BridgeClassRefs t_Refs;
  if (!g_javaClasses.Get(a_pEnv, &t_Refs)) {
    return;
  }
  jobjectArray t_Array = javacells::NewCallbackArray(a_pEnv, t_Refs.byteArray, NO_QUEUE, a_pCells, a_Count);
  if (t_Array == nullptr) {
    javacells::ClearPendingException(a_pEnv);
    return;
  }
  // The answer travels in the changed elements; the boolean is not used.
  a_pEnv->CallStaticBooleanMethod(t_Refs.stub, t_Refs.callback, t_Array);
  if (javacells::ClearPendingException(a_pEnv)) {
    return;
  }
  if (!javacells::ReadCallbackArray(a_pEnv, t_Array, a_pCells, a_Count)) {
    javacells::ClearPendingException(a_pEnv);
  }
}

}  // namespace

void ForwardCallback(int32_t argc, CArgument* argv) {
  try {
    if (argc < 1 || argv == nullptr) {
      return;
    }
    JavaVM* t_pVm = JobVm(argv[0]);
    JNIEnv* t_pEnv = nullptr;
    // A thread the VM does not know gets no callback.
    if (t_pVm == nullptr || t_pVm->GetEnv(reinterpret_cast<void**>(&t_pEnv), JNI_VERSION_1_2) != JNI_OK) {
      return;
    }
    // Java code must not run over an exception that is already on its way.
    if (t_pEnv->ExceptionCheck() == JNI_TRUE) {
      return;
    }
    // A job may call back many times from one native frame: each callback
    // frees its own references.
    if (t_pEnv->PushLocalFrame(LOCAL_REFERENCES) != JNI_OK) {
      javacells::ClearPendingException(t_pEnv);
      return;
    }
    try {
      CallJava(t_pEnv, argc, argv);
    } catch (...) {
      javacells::ClearPendingException(t_pEnv);
    }
    t_pEnv->PopLocalFrame(nullptr);
  } catch (...) {
  }
}
