// What a bridge does when the VM loads and unloads it, and the message of the
// exception it raises for a native failure.
#pragma once

#include <jni.h>

#include "bridges/common/JavaBridgeClasses.h"

namespace javacells {

// "Unerwartete Ausnahme beim Ausführen einer native JKelvuJob-Funktion", in
// the modified UTF-8 that JNI takes.
extern const char NATIVE_FAILURE[];

// For JNI_OnLoad: resolves the classes the VM has now (the rest on first use)
// and answers the JNI version, or JNI_ERR without an environment.
jint OnLoad(JavaVM* a_pVm, BridgeClasses& a_Classes);
// For JNI_OnUnload: releases the classes' global references.
void OnUnload(JavaVM* a_pVm, BridgeClasses& a_Classes);

}  // namespace javacells
