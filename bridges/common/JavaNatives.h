// Binding the native methods of NembraStub to a bridge.
//
// Both bridges implement natives of the one class com.zub.kelvu.jobs.NembraStub,
// and both have an `execute`: in process (byte[][] job, component) and over
// the queue (long queue, byte[][] job, component). A client class may declare
// both and load both libraries. Binding by the short JNI name would hand every
// `execute` to the first library that has the name, so the bridges export no
// JNI names: each registers its own methods by name and parameter shape when
// the VM loads it, and leaves the natives of the other road alone.
#pragma once

#include <jni.h>

#include <cstddef>

namespace javacells {

inline constexpr const char* STUB_CLASS = "com/zub/kelvu/jobs/NembraStub";

struct StubNative {
  const char* name;
  // The method's JNI descriptor; '*' stands for any one class type, the
  // type of the component, which is the client's to choose.
  const char* shape;
  void* function;
};

// For JNI_OnLoad: binds every native method that NembraStub declares to the
// entry of the same name whose shape fits its declared descriptor; the others
// stay unbound (calling one throws UnsatisfiedLinkError). FindClass there
// searches the loader of the class that loads the library. Leaves nothing
// pending; the number of methods bound.
int RegisterStubNatives(JNIEnv* a_pEnv, const StubNative* a_pNatives, size_t a_Count);

// True when `a_pDescriptor` has the shape.
bool FitsShape(const char* a_pShape, const char* a_pDescriptor);

}  // namespace javacells
