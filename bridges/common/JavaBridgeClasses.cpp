#include "bridges/common/JavaBridgeClasses.h"

namespace javacells {

namespace {

constexpr const char* STUB_CLASS = "com/zub/kelvu/jobs/NembraStub";
constexpr const char* EXCEPTION_CLASS = "com/zub/kelvu/jobs/JNativeException";
constexpr const char* FALLBACK_EXCEPTION_CLASS = "java/lang/RuntimeException";

// A global reference to the class, or null with nothing pending.
jclass GlobalClass(JNIEnv* a_pEnv, const char* a_pName) {
  jclass t_Local = a_pEnv->FindClass(a_pName);
  if (t_Local == nullptr) {
    ClearPendingException(a_pEnv);
    return nullptr;
  }
  auto t_Global = static_cast<jclass>(a_pEnv->NewGlobalRef(t_Local));
  a_pEnv->DeleteLocalRef(t_Local);
  ClearPendingException(a_pEnv);
  return t_Global;
}

void DeleteGlobal(JNIEnv* a_pEnv, jclass* a_pClass) {
  if (*a_pClass != nullptr) {
    a_pEnv->DeleteGlobalRef(*a_pClass);
    *a_pClass = nullptr;
  }
}

}  // namespace

bool ClearPendingException(JNIEnv* a_pEnv) {
  if (a_pEnv->ExceptionCheck() != JNI_TRUE) {
    return false;
  }
  a_pEnv->ExceptionClear();
  return true;
}

bool BridgeClasses::Resolve(JNIEnv* a_pEnv) {
  BridgeClassRefs t_Refs;
  t_Refs.byteArray = GlobalClass(a_pEnv, "[B");
  t_Refs.stub = GlobalClass(a_pEnv, STUB_CLASS);
  if (t_Refs.stub != nullptr) {
    t_Refs.callback = a_pEnv->GetStaticMethodID(t_Refs.stub, "callback", "([[B)Z");
    ClearPendingException(a_pEnv);
  }
  t_Refs.nativeException = GlobalClass(a_pEnv, EXCEPTION_CLASS);
  if (t_Refs.nativeException == nullptr) {
    t_Refs.nativeException = GlobalClass(a_pEnv, FALLBACK_EXCEPTION_CLASS);
  }
  if (t_Refs.byteArray == nullptr || t_Refs.callback == nullptr || t_Refs.nativeException == nullptr) {
    DeleteGlobal(a_pEnv, &t_Refs.byteArray);
    DeleteGlobal(a_pEnv, &t_Refs.stub);
    DeleteGlobal(a_pEnv, &t_Refs.nativeException);
    return false;
  }
  m_Refs = t_Refs;
  return true;
}

const BridgeClassRefs* BridgeClasses::Get(JNIEnv* a_pEnv) {
  if (m_Resolved.load(std::memory_order_acquire)) {
    return &m_Refs;
  }
  std::lock_guard<std::mutex> t_Guard(m_Lock);
  if (!m_Resolved.load(std::memory_order_relaxed) && Resolve(a_pEnv)) {
    m_Resolved.store(true, std::memory_order_release);
  }
  return m_Resolved.load(std::memory_order_relaxed) ? &m_Refs : nullptr;
}

void BridgeClasses::Release(JNIEnv* a_pEnv) {
  std::lock_guard<std::mutex> t_Guard(m_Lock);
  if (!m_Resolved.exchange(false)) {
    return;
  }
  DeleteGlobal(a_pEnv, &m_Refs.byteArray);
  DeleteGlobal(a_pEnv, &m_Refs.stub);
  DeleteGlobal(a_pEnv, &m_Refs.nativeException);
  m_Refs.callback = nullptr;
}

void BridgeClasses::ThrowNative(JNIEnv* a_pEnv, const char* a_pMessage) {
  // Nothing else may run while an exception is pending.
  ClearPendingException(a_pEnv);
  const BridgeClassRefs* t_pRefs = Get(a_pEnv);
  if (t_pRefs != nullptr) {
    a_pEnv->ThrowNew(t_pRefs->nativeException, a_pMessage);
    return;
  }
  jclass t_Class = a_pEnv->FindClass(FALLBACK_EXCEPTION_CLASS);
  if (t_Class == nullptr) {
    return;  // FindClass left its own error pending
  }
  a_pEnv->ThrowNew(t_Class, a_pMessage);
  a_pEnv->DeleteLocalRef(t_Class);
}

}  // namespace javacells
