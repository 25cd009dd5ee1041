/*
 * Looks up, under one mutex, the classes and the method id a bridge needs to call back into Java,
 * and raises its Java exceptions. Get fills the cache on first use and gives each caller its own
 * local reference to the stub. Lookups go through FindLocalClass, which turns a failed search into
 * null, so that the next JNI call finds no exception pending.
 */
#include "bridges/common/JavaBridgeClasses.h"

#include "bridges/common/JavaNatives.h"

namespace javacells {

namespace {

constexpr const char* EXCEPTION_CLASS = "com/zub/kelvu/jobs/JNativeException";
constexpr const char* FALLBACK_EXCEPTION_CLASS = "java/lang/RuntimeException";

// A local reference to the class, or null with nothing pending.
jclass FindLocalClass(JNIEnv* a_pEnv, const char* a_pName) {
  jclass t_Class = a_pEnv->FindClass(a_pName);
  if (ClearPendingException(a_pEnv) && t_Class != nullptr) {
    a_pEnv->DeleteLocalRef(t_Class);
    t_Class = nullptr;
  }
  return t_Class;
}

}  // namespace

bool ClearPendingException(JNIEnv* a_pEnv) {
  if (a_pEnv->ExceptionCheck() != JNI_TRUE) {
    return false;
  }
  a_pEnv->ExceptionClear();
  return true;
}

bool BridgeClasses::Get(JNIEnv* a_pEnv, BridgeClassRefs* a_pRefs) {
  std::lock_guard<std::mutex> t_Guard(m_Lock);
  if (m_ByteArray == nullptr) {
    jclass t_Local = FindLocalClass(a_pEnv, "[B");
    if (t_Local == nullptr) {
      return false;
    }
    m_ByteArray = static_cast<jclass>(a_pEnv->NewGlobalRef(t_Local));
    a_pEnv->DeleteLocalRef(t_Local);
    if (m_ByteArray == nullptr) {
      ClearPendingException(a_pEnv);
      return false;
    }
  }
  // NewLocalRef gives null once the weakly held class has been collected; otherwise the new strong
  // reference keeps the class loaded, and m_Callback valid, while the caller uses them.
  jclass t_Stub = m_Stub != nullptr ? static_cast<jclass>(a_pEnv->NewLocalRef(m_Stub)) : nullptr;
  if (t_Stub == nullptr) {
    // Never found yet, or its loader is gone, and with it the method.
    if (m_Stub != nullptr) {
      a_pEnv->DeleteWeakGlobalRef(m_Stub);
      m_Stub = nullptr;
    }
    t_Stub = FindLocalClass(a_pEnv, STUB_CLASS);
    jmethodID t_Callback = t_Stub != nullptr ? a_pEnv->GetStaticMethodID(t_Stub, "callback", "([[B)Z") : nullptr;
    // The clearing call stands first so that it also runs when the method is missing and
    // NoSuchMethodError is pending.
    if (ClearPendingException(a_pEnv) || t_Callback == nullptr) {
      if (t_Stub != nullptr) {
        a_pEnv->DeleteLocalRef(t_Stub);
      }
      return false;
    }
    m_Stub = a_pEnv->NewWeakGlobalRef(t_Stub);
    // If the weak reference could not be made, m_Stub stays null: this call still succeeds through
    // t_Stub, and the next one searches again.
    ClearPendingException(a_pEnv);
    m_Callback = t_Callback;
  }
  a_pRefs->byteArray = m_ByteArray;
  a_pRefs->stub = t_Stub;
  a_pRefs->callback = m_Callback;
  return true;
}

void BridgeClasses::Release(JNIEnv* a_pEnv) {
  std::lock_guard<std::mutex> t_Guard(m_Lock);
  if (m_Stub != nullptr) {
    a_pEnv->DeleteWeakGlobalRef(m_Stub);
    m_Stub = nullptr;
  }
  m_Callback = nullptr;
  if (m_ByteArray != nullptr) {
    a_pEnv->DeleteGlobalRef(m_ByteArray);
    m_ByteArray = nullptr;
  }
}

void ThrowNative(JNIEnv* a_pEnv, const char* a_pMessage) {
  // Nothing else may run while an exception is pending.
  ClearPendingException(a_pEnv);
  for (const char* t_pName : {EXCEPTION_CLASS, FALLBACK_EXCEPTION_CLASS}) {
    jclass t_Class = FindLocalClass(a_pEnv, t_pName);
    if (t_Class != nullptr) {
      a_pEnv->ThrowNew(t_Class, a_pMessage);
      a_pEnv->DeleteLocalRef(t_Class);
      return;
    }
  }
}

}  // namespace javacells
