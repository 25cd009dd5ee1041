// Native helpers of the Java tests: the stand-in engine's control interface,
// engine calls from a thread the VM does not know, and an X server probe that
// looks windows up independently of the bridge.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/DynamicLibrary.h"
#include "tests/engines/StandInControl.h"

namespace {

// Set by openEngine and never closed; the control calls below all go through this one handle.
platform::LibraryHandle g_engine = nullptr;

// The cast is unchecked, so F must be the exact type of the named function. Callers below take it
// from the declaration with decltype, which keeps the two in step.
template <typename F>
F Control(const char* a_pName) {
  return reinterpret_cast<F>(platform::FindSymbol(g_engine, a_pName));
}

// A control function the engine lacks fails the Java test, not the VM.
void ThrowState(JNIEnv* a_pEnv, const char* a_pMessage) {
  // When the class is not found, FindClass has already left an exception pending, and that one
  // reaches Java instead.
  jclass t_Class = a_pEnv->FindClass("java/lang/IllegalStateException");
  // ThrowNew only marks the exception as pending and native code runs on, so callers have to
  // return by themselves.
  if (t_Class != nullptr) a_pEnv->ThrowNew(t_Class, a_pMessage);
}

// Gives an empty string for a null text and also when the VM cannot supply the characters; in the
// second case the VM's exception is pending.
std::string Utf(JNIEnv* a_pEnv, jstring a_Text) {
  if (a_Text == nullptr) return {};
  const char* t_pChars = a_pEnv->GetStringUTFChars(a_Text, nullptr);
  if (t_pChars == nullptr) return {};
  // The characters are copied before they are released, because the pointer is invalid afterwards.
  std::string t_Result = t_pChars;
  a_pEnv->ReleaseStringUTFChars(a_Text, t_pChars);
  return t_Result;
}

// Covers both an engine that was not opened and one without the function. Either way the result is
// null and an IllegalStateException with the function's name is pending, so the caller must test
// the result and return without calling it.
template <typename F>
F Required(JNIEnv* a_pEnv, const char* a_pName) {
  F t_Function = g_engine != nullptr ? Control<F>(a_pName) : nullptr;
  if (t_Function == nullptr) ThrowState(a_pEnv, a_pName);
  return t_Function;
}

// Errors of a probe of a window that is gone must not end the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One connection for the length of one probe. The destructor closes it on every early return, and
// copying is ruled out because two owners would close the same display twice.
class XConnection {
 public:
  // Xlib keeps one error handler per process, not per display, so it stays in force after this
  // connection closes. Opening may fail and leave a null display, which users of the class test
  // first.
  XConnection() : m_pDisplay(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreXError); }
  ~XConnection() {
    if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  Display* display() const { return m_pDisplay; }

 private:
  Display* m_pDisplay;
};

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_zub_kelvu_jobs_TestSupport_openEngine(JNIEnv* a_pEnv, jclass, jstring a_Path) {
  // Once an engine is open, later calls ignore their path and keep it. After a failed open the
  // handle is still null, so the next call tries again.
  if (g_engine == nullptr) g_engine = platform::OpenLibrary(Utf(a_pEnv, a_Path).c_str());
  return g_engine != nullptr ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_zub_kelvu_jobs_TestSupport_reset(JNIEnv* a_pEnv, jclass) {
  if (auto t_Reset = Required<decltype(&StandInReset)>(a_pEnv, "StandInReset")) t_Reset();
}

JNIEXPORT void JNICALL Java_com_zub_kelvu_jobs_TestSupport_declareProperty(JNIEnv* a_pEnv, jclass, jstring a_Name,
                                                                          jint a_Kind) {
  if (auto t_Declare = Required<decltype(&StandInDeclareProperty)>(a_pEnv, "StandInDeclareProperty")) {
    // The temporary string lasts until t_Declare returns, so the pointer is valid during the call
    // only.
    t_Declare(Utf(a_pEnv, a_Name).c_str(), a_Kind);
  }
}

JNIEXPORT jstring JNICALL Java_com_zub_kelvu_jobs_TestSupport_getText(JNIEnv* a_pEnv, jclass, jint a_Job,
                                                                     jstring a_Name) {
  auto t_Get = Required<decltype(&StandInGetText)>(a_pEnv, "StandInGetText");
  return t_Get != nullptr ? a_pEnv->NewStringUTF(t_Get(a_Job, Utf(a_pEnv, a_Name).c_str())) : nullptr;
}

JNIEXPORT jint JNICALL Java_com_zub_kelvu_jobs_TestSupport_getInt(JNIEnv* a_pEnv, jclass, jint a_Job, jstring a_Name) {
  auto t_Get = Required<decltype(&StandInGetInt)>(a_pEnv, "StandInGetInt");
  // The 0 for a missing function is never seen by Java, since the pending exception takes its
  // place.
  return t_Get != nullptr ? t_Get(a_Job, Utf(a_pEnv, a_Name).c_str()) : 0;
}

JNIEXPORT jlong JNICALL Java_com_zub_kelvu_jobs_TestSupport_getPointer(JNIEnv* a_pEnv, jclass, jint a_Job,
                                                                      jstring a_Name) {
  auto t_Get = Required<decltype(&StandInGetPointer)>(a_pEnv, "StandInGetPointer");
  return t_Get != nullptr ? static_cast<jlong>(t_Get(a_Job, Utf(a_pEnv, a_Name).c_str())) : 0;
}

JNIEXPORT void JNICALL Java_com_zub_kelvu_jobs_TestSupport_scriptCallback(JNIEnv* a_pEnv, jclass, jstring a_Action,
                                                                         jstring a_Property, jintArray a_Values,
                                                                         jstring a_Text, jint a_Capacity) {
  auto t_Script = Required<decltype(&StandInScriptCallback)>(a_pEnv, "StandInScriptCallback");
  if (t_Script == nullptr) return;
  // Zeroed first, so values that the Java array does not supply are 0.
  StandInCallbackArgs t_Args{};
  if (a_Values != nullptr) {
    // At most nine values are taken: an array of twelve gives its first nine, and an array of two
    // leaves the others at 0.
    const jsize t_Count = std::min<jsize>(a_pEnv->GetArrayLength(a_Values), 9);
    a_pEnv->GetIntArrayRegion(a_Values, 0, t_Count, reinterpret_cast<jint*>(t_Args.values));
  }
  // Held in a named variable because t_Args keeps a pointer to it until t_Script has run; a
  // temporary would be gone by then. A null text arrives as an empty string, not as a null
  // pointer.
  const std::string t_Text = Utf(a_pEnv, a_Text);
  t_Args.text = t_Text.c_str();
  t_Args.capacity = a_Capacity;
  t_Script(Utf(a_pEnv, a_Action).c_str(), Utf(a_pEnv, a_Property).c_str(), &t_Args);
}

JNIEXPORT jint JNICALL Java_com_zub_kelvu_jobs_TestSupport_lastJob(JNIEnv* a_pEnv, jclass) {
  auto t_Last = Required<decltype(&StandInLastJob)>(a_pEnv, "StandInLastJob");
  return t_Last != nullptr ? t_Last() : 0;
}

JNIEXPORT jstring JNICALL Java_com_zub_kelvu_jobs_TestSupport_callLog(JNIEnv* a_pEnv, jclass) {
  auto t_Log = Required<decltype(&StandInCallLog)>(a_pEnv, "StandInCallLog");
  return t_Log != nullptr ? a_pEnv->NewStringUTF(t_Log()) : nullptr;
}

JNIEXPORT void JNICALL Java_com_zub_kelvu_jobs_TestSupport_clearLog(JNIEnv* a_pEnv, jclass) {
  if (auto t_Clear = Required<decltype(&StandInClearLog)>(a_pEnv, "StandInClearLog")) t_Clear();
}

// Calls the engine's job export `int32_t(int32_t job)` on a new native thread,
// as an engine that calls back from a thread of its own would.
JNIEXPORT jint JNICALL Java_com_zub_kelvu_jobs_TestSupport_callOnNativeThread(JNIEnv* a_pEnv, jclass,
                                                                             jstring a_Export, jint a_Job) {
  using JobExport = int32_t (*)(int32_t);
  auto t_Export = Required<JobExport>(a_pEnv, Utf(a_pEnv, a_Export).c_str());
  if (t_Export == nullptr) return -1;
  int32_t t_Result = -1;
  // The join makes the captures by reference valid, as the thread ends before these locals do, and
  // it ensures that t_Result is written before it is read. The thread is not attached to the VM.
  std::thread([&] { t_Result = t_Export(a_Job); }).join();
  return t_Result;
}

// The name of the top-level window (a child of the root) that holds
// `a_Window`, or the window itself when it is one; null when there is none.
JNIEXPORT jstring JNICALL Java_com_zub_kelvu_jobs_TestSupport_topLevelName(JNIEnv* a_pEnv, jclass, jlong a_Window) {
  XConnection t_X;
  if (t_X.display() == nullptr) return nullptr;
  Window t_Window = static_cast<Window>(a_Window);
  // Climbs one parent at a time until the parent is the root. With root 1, frame 20 and button 30,
  // a start at 30 finds parent 20 and goes on; the next pass finds parent 1 and stops with 20.
  for (;;) {
    Window t_Root = 0;
    Window t_Parent = 0;
    Window* t_pChildren = nullptr;
    unsigned int t_Count = 0;
    // Fails when the window does not exist, which can also happen halfway up if a parent is
    // destroyed between two passes.
    if (XQueryTree(t_X.display(), t_Window, &t_Root, &t_Parent, &t_pChildren, &t_Count) == 0) return nullptr;
    // Only the parent is needed, but Xlib allocates the list of children on each pass and leaves
    // it to the caller to free.
    if (t_pChildren != nullptr) XFree(t_pChildren);
    // The root has no parent, so without this test the climb would go on to window 0.
    if (t_Window == t_Root) return nullptr;
    if (t_Parent == t_Root) break;
    t_Window = t_Parent;
  }
  char* t_pName = nullptr;
  // A window that has no name set gives null as well, just like one that does not exist.
  if (XFetchName(t_X.display(), t_Window, &t_pName) == 0 || t_pName == nullptr) return nullptr;
  // NewStringUTF makes its own copy, so Xlib's buffer can be freed before returning.
  jstring t_Result = a_pEnv->NewStringUTF(t_pName);
  XFree(t_pName);
  return t_Result;
}

// {width, height} of the window, or null when it does not exist.
JNIEXPORT jintArray JNICALL Java_com_zub_kelvu_jobs_TestSupport_windowSize(JNIEnv* a_pEnv, jclass, jlong a_Window) {
  XConnection t_X;
  if (t_X.display() == nullptr) return nullptr;
  Window t_Root = 0;
  int t_X0 = 0;
  int t_Y0 = 0;
  unsigned int t_Width = 0;
  unsigned int t_Height = 0;
  unsigned int t_Border = 0;
  unsigned int t_Depth = 0;
  // Xlib fills in all of these values, so each needs a place even though only the width and height
  // are used. The size does not include the border.
  if (XGetGeometry(t_X.display(), static_cast<Window>(a_Window), &t_Root, &t_X0, &t_Y0, &t_Width, &t_Height, &t_Border,
                   &t_Depth) == 0) {
    return nullptr;
  }
  const jint t_Size[2] = {static_cast<jint>(t_Width), static_cast<jint>(t_Height)};
  jintArray t_Result = a_pEnv->NewIntArray(2);
  // If the array could not be made, null is returned with the VM's exception pending, unlike the
  // plain null for a missing window.
  if (t_Result != nullptr) a_pEnv->SetIntArrayRegion(t_Result, 0, 2, t_Size);
  return t_Result;
}

}  // extern "C"
