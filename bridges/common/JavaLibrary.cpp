/*
 * Ties a bridge library to the VM's loading and unloading: registers its native methods, and later
 * releases the cached classes.
 */
#include "bridges/common/JavaLibrary.h"

namespace javacells {

const char NATIVE_FAILURE[] = "Unerwartete Ausnahme beim Ausf\xC3\xBChren einer native JKelvuJob-Funktion";

jint OnLoad(JavaVM* a_pVm, const StubNative* a_pNatives, size_t a_Count) {
  JNIEnv* t_pEnv = nullptr;
  if (a_pVm->GetEnv(reinterpret_cast<void**>(&t_pEnv), JNI_VERSION_1_6) != JNI_OK) {
    return JNI_ERR;
  }
  try {
    RegisterStubNatives(t_pEnv, a_pNatives, a_Count);
  } catch (...) {
    // No C++ exception may unwind into the VM; JNI_ERR makes it refuse the library instead.
    ClearPendingException(t_pEnv);
    return JNI_ERR;
  }
  return JNI_VERSION_1_6;
}

void OnUnload(JavaVM* a_pVm, BridgeClasses& a_Classes) {
  JNIEnv* t_pEnv = nullptr;
  if (a_pVm->GetEnv(reinterpret_cast<void**>(&t_pEnv), JNI_VERSION_1_6) == JNI_OK) {
    a_Classes.Release(t_pEnv);
  }
}

}  // namespace javacells
