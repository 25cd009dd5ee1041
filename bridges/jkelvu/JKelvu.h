// What the parts of the in-process bridge share.
#pragma once

#include <jni.h>

#include <cstdint>

#include "bridges/common/JavaBridgeClasses.h"

class CArgument;

// Beside the VM's entry points, the library's own exports (exports.map lists them all).
#define JKELVU_EXPORT __attribute__((visibility("default")))

// NembraStub's classes and `callback`, resolved when the VM loads the library.
extern javacells::BridgeClasses g_javaClasses;

// Makes sure the calling thread has its per-thread object, which is released
// when the thread ends; false when it could not be made.
bool AttachThread();

// Answers "getWin32WindowHandle": cell 3 := the X11 drawable of `a_Component`
// (a long 0 when it has none); 1 when a drawable was found.
int32_t GetWin32WindowHandle(JNIEnv* a_pEnv, jobject a_Component, CArgument* a_pCells, int32_t a_Count);
