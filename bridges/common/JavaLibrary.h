// What a bridge does when the VM loads and unloads it, and the message of the
// exception it raises for a native failure.
#pragma once

#include <jni.h>

#include <cstddef>

#include "bridges/common/JavaBridgeClasses.h"
#include "bridges/common/JavaNatives.h"

namespace javacells {

// "Unerwartete Ausnahme beim Ausführen einer native JKelvuJob-Funktion". The
// Java exception's message is a Java string: JNI takes its text in modified
// UTF-8, so the "ü" reaches Java as that letter.
extern const char NATIVE_FAILURE[];

// For JNI_OnLoad: binds the bridge's natives of NembraStub and answers the
// JNI version, or JNI_ERR without an environment.
jint OnLoad(JavaVM* a_pVm, const StubNative* a_pNatives, size_t a_Count);
// For JNI_OnUnload: forgets the classes.
void OnUnload(JavaVM* a_pVm, BridgeClasses& a_Classes);

}  // namespace javacells
