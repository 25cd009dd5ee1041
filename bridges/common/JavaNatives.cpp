/*
 * Finds the native methods a Java class declares through reflection, rebuilds each one's JNI
 * descriptor from its Class objects, and registers the table entry whose name and shape match.
 * RegisterStubNatives walks the declared methods; for each one BindMethod has DescribeNative and
 * AppendType spell out the descriptor, then lets FitsShape choose the entry. The helpers answer
 * false on failure and may leave a Java exception pending. The walk clears it after each method,
 * so one that cannot be read or bound does not stop the rest.
 */
#include "bridges/common/JavaNatives.h"

#include <cstring>
#include <string>

#include "bridges/common/JavaBridgeClasses.h"
#include "bridges/common/JavaCells.h"

namespace javacells {

namespace {

constexpr jint NATIVE_MODIFIER = 0x100;  // java.lang.reflect.Modifier.NATIVE
// One method's name, its parameter types and their names at a time.
constexpr jint LOCAL_REFERENCES = 16;

// Method IDs are not references: popping a local frame does not end them, so one lookup serves the
// whole walk. The two getName IDs are not interchangeable, since an ID works only on objects of
// the class it was looked up in.
struct Reflection {
  jmethodID getDeclaredMethods, getName, isPrimitive;         // of Class
  jmethodID methodName, getModifiers, getParameterTypes, getReturnType;  // of Method
};

bool Failed(JNIEnv* a_pEnv) { return a_pEnv->ExceptionCheck() == JNI_TRUE; }

bool FindReflection(JNIEnv* a_pEnv, Reflection* a_pReflection) {
  jclass t_Class = a_pEnv->FindClass("java/lang/Class");
  // Skipped after a failed first lookup, because FindClass must not be called with an exception
  // pending.
  jclass t_Method = t_Class != nullptr ? a_pEnv->FindClass("java/lang/reflect/Method") : nullptr;
  if (t_Method == nullptr) return false;
  *a_pReflection = {
      a_pEnv->GetMethodID(t_Class, "getDeclaredMethods", "()[Ljava/lang/reflect/Method;"),
      a_pEnv->GetMethodID(t_Class, "getName", "()Ljava/lang/String;"),
      a_pEnv->GetMethodID(t_Class, "isPrimitive", "()Z"),
      a_pEnv->GetMethodID(t_Method, "getName", "()Ljava/lang/String;"),
      a_pEnv->GetMethodID(t_Method, "getModifiers", "()I"),
      a_pEnv->GetMethodID(t_Method, "getParameterTypes", "()[Ljava/lang/Class;"),
      a_pEnv->GetMethodID(t_Method, "getReturnType", "()Ljava/lang/Class;"),
  };
  return !Failed(a_pEnv);
}

// Answers 0 for an unknown name, which AppendType turns into a failure. "void" is in the table
// because return types take the same path as parameters.
char PrimitiveCode(const std::string& a_Name) {
  static const struct {
    const char* name;
    char code;
  } kPrimitives[] = {{"boolean", 'Z'}, {"byte", 'B'}, {"char", 'C'},   {"short", 'S'}, {"int", 'I'},
                     {"long", 'J'},    {"float", 'F'}, {"double", 'D'}, {"void", 'V'}};
  for (const auto& t_Primitive : kPrimitives) {
    if (a_Name == t_Primitive.name) return t_Primitive.code;
  }
  return 0;
}

// The descriptor of one Class object: "J", "[[B", "Ljava/lang/Object;".
bool AppendType(JNIEnv* a_pEnv, const Reflection& a_Reflection, jobject a_Type, std::string* a_pDescriptor) {
  std::string t_Name;
  auto t_Text = static_cast<jstring>(a_pEnv->CallObjectMethod(a_Type, a_Reflection.getName));
  const bool t_Read = !Failed(a_pEnv) && ReadString(a_pEnv, t_Text, &t_Name);
  // DeleteLocalRef is allowed while an exception is pending, so the string is dropped before the
  // result is looked at. Otherwise a long parameter list would pile up names in the method's
  // frame.
  a_pEnv->DeleteLocalRef(t_Text);
  if (!t_Read || t_Name.empty()) return false;
  const bool t_Primitive = a_pEnv->CallBooleanMethod(a_Type, a_Reflection.isPrimitive) == JNI_TRUE;
  if (Failed(a_pEnv)) return false;
  // Class.getName separates packages with dots, descriptors with slashes: "java.lang.Object"
  // becomes "java/lang/Object", and "[Ljava.lang.String;" becomes "[Ljava/lang/String;".
  for (char& t_Char : t_Name) {
    if (t_Char == '.') t_Char = '/';
  }
  if (t_Primitive) {
    const char t_Code = PrimitiveCode(t_Name);
    if (t_Code == 0) return false;
    *a_pDescriptor += t_Code;
  } else if (t_Name[0] == '[') {
    *a_pDescriptor += t_Name;  // arrays are named by their descriptor
  } else {
    a_pDescriptor->append(1, 'L').append(t_Name).append(1, ';');
  }
  return true;
}

// The name and descriptor of a declared native method; false for any other.
bool DescribeNative(JNIEnv* a_pEnv, const Reflection& a_Reflection, jobject a_Method, std::string* a_pName,
                    std::string* a_pDescriptor) {
  const jint t_Modifiers = a_pEnv->CallIntMethod(a_Method, a_Reflection.getModifiers);
  // For a public static native method the modifiers are 0x1 + 0x8 + 0x100 = 0x109, and the mask
  // leaves 0x100. Without native they are 0x9, the mask leaves 0, and the method is passed over
  // with no exception pending.
  if (Failed(a_pEnv) || (t_Modifiers & NATIVE_MODIFIER) == 0) return false;
  auto t_Name = static_cast<jstring>(a_pEnv->CallObjectMethod(a_Method, a_Reflection.methodName));
  const bool t_Read = !Failed(a_pEnv) && ReadString(a_pEnv, t_Name, a_pName);
  a_pEnv->DeleteLocalRef(t_Name);
  if (!t_Read) return false;
  auto t_Parameters = static_cast<jobjectArray>(a_pEnv->CallObjectMethod(a_Method, a_Reflection.getParameterTypes));
  if (Failed(a_pEnv) || t_Parameters == nullptr) return false;
  // Starts afresh, while AppendType only appends. A method (long, byte[][], Object) returning int
  // grows from "(" through "(J" and "(J[[B" to "(J[[BLjava/lang/Object;)I".
  a_pDescriptor->assign(1, '(');
  const jsize t_Count = a_pEnv->GetArrayLength(t_Parameters);
  for (jsize i = 0; i < t_Count; ++i) {
    jobject t_Type = a_pEnv->GetObjectArrayElement(t_Parameters, i);
    const bool t_Appended = !Failed(a_pEnv) && AppendType(a_pEnv, a_Reflection, t_Type, a_pDescriptor);
    // Freed per parameter, so the number of parameters is not bounded by the size of the local
    // frame.
    a_pEnv->DeleteLocalRef(t_Type);
    if (!t_Appended) return false;
  }
  *a_pDescriptor += ')';
  jobject t_Return = a_pEnv->CallObjectMethod(a_Method, a_Reflection.getReturnType);
  return !Failed(a_pEnv) && AppendType(a_pEnv, a_Reflection, t_Return, a_pDescriptor);
}

// Binds one declared method when an entry fits it.
bool BindMethod(JNIEnv* a_pEnv, const Reflection& a_Reflection, jclass a_Stub, jobject a_Method,
                const StubNative* a_pNatives, size_t a_Count) {
  std::string t_Name;
  std::string t_Descriptor;
  if (!DescribeNative(a_pEnv, a_Reflection, a_Method, &t_Name, &t_Descriptor)) return false;
  for (size_t i = 0; i < a_Count; ++i) {
    // The name alone does not decide, since overloads share it; the first entry that fits both
    // ways wins.
    if (t_Name != a_pNatives[i].name || !FitsShape(a_pNatives[i].shape, t_Descriptor.c_str())) continue;
    // Registration gets the descriptor read from Java, not the shape: the VM looks the method up
    // by its exact signature, in which '*' has no meaning.
    JNINativeMethod t_Binding{const_cast<char*>(t_Name.c_str()), const_cast<char*>(t_Descriptor.c_str()),
                              a_pNatives[i].function};
    return a_pEnv->RegisterNatives(a_Stub, &t_Binding, 1) == JNI_OK;
  }
  return false;
}

}  // namespace

// Walks both strings together. Shape "([[B*)I" fits "([[BLa/B;)I": '*' swallows "La/B;" and ")I"
// matches the rest. It does not fit "([[B[B)I", where '*' meets '[' instead of 'L'.
bool FitsShape(const char* a_pShape, const char* a_pDescriptor) {
  const char* t_pAt = a_pDescriptor;
  for (const char* t_pShape = a_pShape; *t_pShape != '\0'; ++t_pShape) {
    if (*t_pShape != '*') {
      // A descriptor that ends early fails here too, as its terminator differs from the shape's
      // character, so nothing behind the terminator is read.
      if (*t_pAt++ != *t_pShape) return false;
      continue;
    }
    const char* t_pEnd = *t_pAt == 'L' ? std::strchr(t_pAt, ';') : nullptr;
    if (t_pEnd == nullptr) return false;
    t_pAt = t_pEnd + 1;
  }
  // Text left over after the shape is a mismatch, not a prefix match.
  return *t_pAt == '\0';
}

int RegisterStubNatives(JNIEnv* a_pEnv, const StubNative* a_pNatives, size_t a_Count) {
  int t_Bound = 0;
  // The outer frame holds the classes and the method array; the inner frame of each round holds
  // what one method needs.
  if (a_pEnv->PushLocalFrame(LOCAL_REFERENCES) != JNI_OK) {
    ClearPendingException(a_pEnv);
    return 0;
  }
  Reflection t_Reflection{};
  jclass t_Stub = a_pEnv->FindClass(STUB_CLASS);
  auto t_Methods = t_Stub != nullptr && FindReflection(a_pEnv, &t_Reflection)
                       ? static_cast<jobjectArray>(a_pEnv->CallObjectMethod(t_Stub, t_Reflection.getDeclaredMethods))
                       : nullptr;
  // Any failure so far gives a count of 0, so the loop is skipped and the cleanup at the end runs
  // for every path.
  const jsize t_Count = t_Methods != nullptr && !Failed(a_pEnv) ? a_pEnv->GetArrayLength(t_Methods) : 0;
  for (jsize i = 0; i < t_Count; ++i) {
    // No frame was pushed in this case, so none is popped; the pending exception is cleared after
    // the loop.
    if (a_pEnv->PushLocalFrame(LOCAL_REFERENCES) != JNI_OK) break;
    jobject t_Method = a_pEnv->GetObjectArrayElement(t_Methods, i);
    if (!Failed(a_pEnv) && BindMethod(a_pEnv, t_Reflection, t_Stub, t_Method, a_pNatives, a_Count)) ++t_Bound;
    // Must come before the next round, whose JNI calls may not run with an exception pending.
    ClearPendingException(a_pEnv);
    a_pEnv->PopLocalFrame(nullptr);
  }
  ClearPendingException(a_pEnv);
  a_pEnv->PopLocalFrame(nullptr);
  return t_Bound;
}

}  // namespace javacells
