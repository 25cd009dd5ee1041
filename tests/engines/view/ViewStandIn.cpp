// Stand-in for the viewer engine "zubvw32.dll": exactly the exports the view
// wrapper binds, over the stand-in framework. The viewer has no engine jobs:
// everything lives on the handle-less store (job 0). Its window exports log
// the window they were given and, like its view and print, run their scripts.
#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "wrappers/view/ViewEngineExports.h"

using namespace view_engine;
using standin::Engine;

extern "C" {
// Declares each export on the wrapper's list with its listed signature. An extern "C" function
// cannot be declared twice with different parameters, so a body below that drifts from the list
// fails to compile.
#define ZUB_VIEW_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_VIEW_EXPORTS(ZUB_VIEW_DECLARE)
#undef ZUB_VIEW_DECLARE
}

namespace {

constexpr int32_t kVersion = 0x02010005;

// Each list entry expands to a definition of the same array, so this compiles only while the list
// holds a single callback property. Element 0 names the property with the function's address,
// element 1 the one with its user data.
#define VIEW_CALLBACK_PROPERTY(entry, userdata) constexpr const char* kFormCallback[] = {entry, userdata};
ZUB_VIEW_CALLBACK_PROPERTIES(VIEW_CALLBACK_PROPERTY)
#undef VIEW_CALLBACK_PROPERTY

void FireCallback(int32_t job, const standin::Script& script) {
  intptr_t entry = 0;
  void* userdata = nullptr;
  // A script for another property, or a callback without a target, ends here with no call and no
  // log line.
  if (script.callbackProperty != kFormCallback[0] ||
      !standin::CallbackTarget(job, kFormCallback[0], kFormCallback[1], &entry, &userdata)) {
    return;
  }
  const int32_t answer = reinterpret_cast<FormCallback_t*>(entry)(userdata);
  Engine().Log("callback %s -> %d", script.callbackProperty.c_str(), answer);
}

// The static instance is constructed when the library is loaded, so the properties are declared
// and the firer is set before an export can be called.
struct Setup {
  Setup() {
    standin::EngineState& engine = Engine();
    engine.Reset();
    engine.Declare(kFormCallback[0], STANDIN_POINTER);
    engine.Declare(kFormCallback[1], STANDIN_POINTER);
    engine.SetFirer(FireCallback);
  }
} setup;

// Logs before it asks for a scripted failure, so a failing call still shows its window:
// ZubVwClose(7) logs "ZubVwClose(window=7)" and may then return 0, with no scripts run.
int32_t WindowCall(const char* exportName, int32_t window) {
  auto lock = Engine().Enter();
  Engine().Log("%s(window=%d)", exportName, window);
  if (Engine().Failing(0, exportName)) return 0;
  Engine().SetError(0, 0);
  Engine().RunScripts(exportName, 0);
  return 1;
}

}  // namespace

extern "C" {

int32_t ZubVwSetProperty(const char* a_pName, const void* a_pValue) {
  return standin::SetProperty("ZubVwSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubVwGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return standin::GetProperty("ZubVwGetProperty", 0, a_pName, a_pBuffer, a_Length);
}
int32_t ZubVwGetVersion(int32_t* a_pOut) { return standin::Word("ZubVwGetVersion", 0, a_pOut, kVersion); }
int32_t ZubVwGetLastError(int32_t* a_pOut) { return standin::LastError("ZubVwGetLastError", 0, a_pOut); }
int32_t ZubVwGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return standin::LastErrorText("ZubVwGetLastErrorText", 0, a_pBuffer, a_Length);
}
int32_t ZubVwGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Length) {
  return standin::ErrorText("ZubVwGetErrorText", 0, a_Error, a_pBuffer, a_Length);
}
int32_t ZubVwClose(int32_t a_Window) { return WindowCall("ZubVwClose", a_Window); }
int32_t ZubVwMaximize(int32_t a_Window) { return WindowCall("ZubVwMaximize", a_Window); }
int32_t ZubVwPosWindow(int32_t a_Window) { return WindowCall("ZubVwPosWindow", a_Window); }
int32_t ZubVwPrint() { return standin::Action("ZubVwPrint", 0); }
int32_t ZubVwView() { return standin::Action("ZubVwView", 0); }

}  // extern "C"
