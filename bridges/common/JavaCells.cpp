#include "bridges/common/JavaCells.h"

#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace javacells {

namespace {

constexpr uint32_t MAX_JAVA_ARRAY = static_cast<uint32_t>(std::numeric_limits<jsize>::max());

bool Failed(JNIEnv* a_pEnv) { return a_pEnv->ExceptionCheck() == JNI_TRUE; }

// The array operations here stay within the arrays' lengths and store only
// byte arrays or null into arrays of byte arrays, so none of them can throw:
// only an allocation (NewByteArray) can fail, and says so by its result. An
// exception check after each operation would be a JNI call per operation, the
// bulk of a small job's cost in process; each function checks once at its end.

// A job of a few cells keeps the local references of its elements until the
// native method returns, which releases them all, in place of a JNI call per
// element: the VM is asked once to make room for them, the job's elements and
// the reply's together (the reply's are kept too; a checking VM counts the
// room from the first request). Larger jobs release each element's reference
// at once.
constexpr int32_t KEPT_REFERENCES = 32;

bool KeepsReferences(JNIEnv* a_pEnv, int32_t a_Count, int32_t a_Room) {
  return a_Count <= KEPT_REFERENCES && a_pEnv->EnsureLocalCapacity(a_Room) == JNI_OK;
}

// Element `a_Index` (within the array) of an object array.
jbyteArray GetElement(JNIEnv* a_pEnv, jobjectArray a_Array, jsize a_Index) {
  return static_cast<jbyteArray>(a_pEnv->GetObjectArrayElement(a_Array, a_Index));
}

}  // namespace

jbyteArray ToJava(JNIEnv* a_pEnv, const CArgument& a_Cell) {
  const uint32_t t_Length = a_Cell.isNull || a_Cell.data == nullptr ? 0 : a_Cell.length;
  if (t_Length > MAX_JAVA_ARRAY) {
    jclass t_Class = a_pEnv->FindClass("java/lang/IllegalArgumentException");
    if (t_Class != nullptr) {
      a_pEnv->ThrowNew(t_Class, "argument cell too long for a Java array");
      a_pEnv->DeleteLocalRef(t_Class);
    }
    return nullptr;
  }
  jbyteArray t_Array = a_pEnv->NewByteArray(static_cast<jsize>(t_Length));
  if (t_Array == nullptr) {
    return nullptr;
  }
  if (t_Length > 0) {
    a_pEnv->SetByteArrayRegion(t_Array, 0, static_cast<jsize>(t_Length), reinterpret_cast<const jbyte*>(a_Cell.data));
  }
  return t_Array;
}

bool FromJava(JNIEnv* a_pEnv, jbyteArray a_Array, CArgument* a_pCell) {
  if (a_Array == nullptr) {
    a_pCell->Set(nullptr, 0);
    return true;
  }
  const jsize t_Length = a_pEnv->GetArrayLength(a_Array);
  if (t_Length < 0) {
    return false;
  }
  // Sized first, then filled in place: one pass over the bytes.
  unsigned char* t_pBytes = a_pCell->SetForFilling(static_cast<uint32_t>(t_Length));
  if (t_Length > 0) {
    a_pEnv->GetByteArrayRegion(a_Array, 0, t_Length, reinterpret_cast<jbyte*>(t_pBytes));
  }
  return true;
}

bool ReadJobArray(JNIEnv* a_pEnv, jobjectArray a_Array, CArgument* a_pCells, int32_t a_Count, NullElement a_Null) {
  const bool t_Keep = KeepsReferences(a_pEnv, a_Count, 2 * a_Count);
  for (jsize i = 0; i < a_Count; ++i) {
    jbyteArray t_Element = GetElement(a_pEnv, a_Array, i);
    bool t_Read = true;
    if (t_Element == nullptr) {
      if (a_Null == NullElement::MARK_NULL) {
        a_pCells[i].SetNull();
      } else {
        a_pCells[i].Set(nullptr, 0);
      }
    } else {
      t_Read = FromJava(a_pEnv, t_Element, &a_pCells[i]);
      if (!t_Keep) a_pEnv->DeleteLocalRef(t_Element);
    }
    if (!t_Read) {
      return false;
    }
    a_pEnv->SetObjectArrayElement(a_Array, i, nullptr);
  }
  return !Failed(a_pEnv);
}

bool WriteCells(JNIEnv* a_pEnv, jobjectArray a_Array, int32_t a_First, const CArgument* a_pCells, int32_t a_Count,
                References a_References) {
  const bool t_Keep = a_References == References::KEEP_UNTIL_RETURN && KeepsReferences(a_pEnv, a_Count, a_Count);
  for (int32_t i = 0; i < a_Count; ++i) {
    jbyteArray t_Element = ToJava(a_pEnv, a_pCells[i]);
    if (t_Element == nullptr) {
      return false;
    }
    a_pEnv->SetObjectArrayElement(a_Array, a_First + i, t_Element);
    if (!t_Keep) a_pEnv->DeleteLocalRef(t_Element);
  }
  return !Failed(a_pEnv);
}

jobjectArray NewCallbackArray(JNIEnv* a_pEnv, jclass a_ByteArrayClass, const unsigned char (&a_Head)[8],
                              const CArgument* a_pCells, int32_t a_Count) {
  if (a_Count < 0 || a_Count >= std::numeric_limits<jsize>::max()) {
    return nullptr;
  }
  jobjectArray t_Array = a_pEnv->NewObjectArray(a_Count + 1, a_ByteArrayClass, nullptr);
  if (t_Array == nullptr) {
    return nullptr;
  }
  CArgument t_Head;
  t_Head.Set(a_Head, sizeof a_Head);
  if (!WriteCells(a_pEnv, t_Array, 0, &t_Head, 1) || !WriteCells(a_pEnv, t_Array, 1, a_pCells, a_Count)) {
    a_pEnv->DeleteLocalRef(t_Array);
    return nullptr;
  }
  return t_Array;
}

bool ReadCallbackArray(JNIEnv* a_pEnv, jobjectArray a_Array, CArgument* a_pCells, int32_t a_Count) {
  if (a_Count < 0) {
    return true;
  }
  std::unique_ptr<CArgument[]> t_Answer(new CArgument[a_Count]);
  // Element 0 (the head) is dropped; every element is set to null once read.
  for (int32_t i = 0; i <= a_Count; ++i) {
    jbyteArray t_Element = GetElement(a_pEnv, a_Array, i);
    const bool t_Read = i == 0 || FromJava(a_pEnv, t_Element, &t_Answer[i - 1]);
    if (t_Element != nullptr) {
      a_pEnv->DeleteLocalRef(t_Element);
    }
    if (!t_Read) {
      return false;
    }
    a_pEnv->SetObjectArrayElement(a_Array, i, nullptr);
  }
  if (Failed(a_pEnv)) {
    return false;
  }
  for (int32_t i = 0; i < a_Count; ++i) {
    a_pCells[i] = std::move(t_Answer[i]);
  }
  return true;
}

bool IsText(const CArgument& a_Cell, const char* a_pText) {
  const size_t t_Length = std::strlen(a_pText);
  return a_Cell.data != nullptr && a_Cell.length == t_Length && std::memcmp(a_Cell.data, a_pText, t_Length) == 0;
}

bool ReadString(JNIEnv* a_pEnv, jstring a_String, std::string* a_pText) {
  if (a_String == nullptr) {
    return false;
  }
  const char* t_pChars = a_pEnv->GetStringUTFChars(a_String, nullptr);
  if (t_pChars == nullptr) {
    return false;
  }
  *a_pText = t_pChars;
  a_pEnv->ReleaseStringUTFChars(a_String, t_pChars);
  return true;
}

}  // namespace javacells
