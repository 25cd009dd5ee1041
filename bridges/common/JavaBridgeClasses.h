// The Java classes and the method a bridge uses, resolved once and kept as
// global references, and the exception it raises for a native failure.
#pragma once

#include <jni.h>

#include <atomic>
#include <mutex>

namespace javacells {

struct BridgeClassRefs {
  jclass byteArray = nullptr;  // "[B"
  jclass stub = nullptr;       // com/zub/kelvu/jobs/NembraStub
  jmethodID callback = nullptr;  // static boolean callback(byte[][])
  jclass nativeException = nullptr;  // JNativeException, or RuntimeException without it
};

class BridgeClasses {
 public:
  BridgeClasses() = default;
  BridgeClasses(const BridgeClasses&) = delete;
  BridgeClasses& operator=(const BridgeClasses&) = delete;

  // Resolves the references once; a later call after a failure tries again
  // (FindClass on a Java thread searches the loader of the calling native
  // method, which may find what the loading thread did not). Clears every
  // exception it causes. Null until everything is there.
  const BridgeClassRefs* Get(JNIEnv* a_pEnv);
  // Deletes the global references (when the VM unloads the library).
  void Release(JNIEnv* a_pEnv);

  // Throws the bridge's exception with `a_pMessage` (modified UTF-8), or a
  // RuntimeException when the classes could not be resolved.
  void ThrowNative(JNIEnv* a_pEnv, const char* a_pMessage);

 private:
  bool Resolve(JNIEnv* a_pEnv);

  std::mutex m_Lock;
  std::atomic<bool> m_Resolved{false};
  BridgeClassRefs m_Refs;
};

// True when an exception was pending; it is cleared.
bool ClearPendingException(JNIEnv* a_pEnv);

}  // namespace javacells
