// What the JNI side of the queue-client bridge shares.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

#include "bridges/common/JavaBridgeClasses.h"

class CArgument;

// NembraStub's classes and `callback`, resolved when the VM loads the library.
extern javacells::BridgeClasses g_javaClasses;

// The VM of the last `execute`; callbacks reach Java through it.
extern std::atomic<JavaVM*> g_javaVM;

// The callback sink of this library: calls the static Java method `callback`
// on the calling thread with the queue handle in element 0 and the cells
// behind it, and reads the changed cells back. Cells stay as they are when
// Java cannot be reached or fails.
void ForwardCallback(int32_t a_Argc, CArgument* a_pArgv, int64_t a_Handle);
