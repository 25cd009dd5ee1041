// The Java class and the method a bridge calls back, and the exception it
// raises for a native failure.
//
// Nothing here pins a class loader: NembraStub is held through a weak global
// reference and looked up again once its loader has gone, so that a client
// loaded by an application server's loader can be unloaded and loaded again.
#pragma once

#include <jni.h>

#include <mutex>

namespace javacells {

// Local references of the calling native frame, and the method of the class.
struct BridgeClassRefs {
  jclass byteArray = nullptr;    // "[B"
  jclass stub = nullptr;         // com/zub/kelvu/jobs/NembraStub
  jmethodID callback = nullptr;  // static boolean callback(byte[][])
};

class BridgeClasses {
 public:
  BridgeClasses() = default;
  BridgeClasses(const BridgeClasses&) = delete;
  BridgeClasses& operator=(const BridgeClasses&) = delete;

  // False, with nothing pending, when the class or its `callback` cannot be
  // found. FindClass searches the loader of the native method that runs on
  // the calling thread (execute's), so a later call may find what an earlier
  // one did not. The references go with the caller's local frame.
  bool Get(JNIEnv* a_pEnv, BridgeClassRefs* a_pRefs);
  // Forgets the class (when the VM unloads the library).
  void Release(JNIEnv* a_pEnv);

 private:
  std::mutex m_Lock;
  jweak m_Stub = nullptr;
  jmethodID m_Callback = nullptr;
  jclass m_ByteArray = nullptr;  // a class of the boot loader: a global reference pins nothing
};

// Throws com/zub/kelvu/jobs/JNativeException with `a_pMessage` (modified
// UTF-8), found on its own, else java/lang/RuntimeException; when neither
// can be found, nothing is left pending.
void ThrowNative(JNIEnv* a_pEnv, const char* a_pMessage);

// True when an exception was pending; it is cleared.
bool ClearPendingException(JNIEnv* a_pEnv);

}  // namespace javacells
