// Stand-in for the print engine "zubprt32.dll": exactly the exports the print
// wrapper binds, over the stand-in framework. Built once more without one
// export (STANDIN_LACKS_ZubPrGetLastErrorText) for the tests of incomplete libraries.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "tests/engines/print/ScriptedPage.h"
#include "wrappers/print/PrintEngineExports.h"

using namespace print_engine;
using standin::Engine;

extern "C" {
// Signatures and default visibility come from the export list, and the definitions below inherit
// them together with C linkage. A definition whose parameters differ from the list is rejected as
// a conflicting declaration.
#define ZUB_PRINT_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_PRINT_EXPORTS(ZUB_PRINT_DECLARE)
#undef ZUB_PRINT_DECLARE
}

namespace {

constexpr int32_t kVersion = 0x01020003;

// The engine properties that hold callback entries, with their user data.
constexpr standin::CallbackProperty kCallbacks[] = {
#define PRINT_CALLBACK_PROPERTY(entry, userdata) {entry, userdata},
    ZUB_PRINT_CALLBACK_PROPERTIES(PRINT_CALLBACK_PROPERTY)
#undef PRINT_CALLBACK_PROPERTY
};

template <typename Fn>
Fn* EntryOf(intptr_t address) {
  return reinterpret_cast<Fn*>(address);
}

// Looks up the entry and user data the job holds for the script's callback property, then picks
// the signature by the property's name. Argument order differs between the branches: user data
// comes last for pages, views and field analysis, but first for the other three. A name found in
// the table that has no branch here ends without a call or a log line.
void FireCallback(int32_t job, const standin::Script& script) {
  const standin::CallbackProperty* callback = standin::FindCallbackProperty(kCallbacks, script.callbackProperty);
  standin::EngineState& engine = Engine();
  intptr_t entry = 0;
  void* userdata = nullptr;
  if (callback == nullptr) {
    engine.Log("callback %s not set", script.callbackProperty.c_str());
    return;
  }
  if (!standin::CallbackTarget(job, callback->entry, callback->userdata, &entry, &userdata)) return;
  const StandInCallbackArgs& a = script.args;
  const char* text = script.text.c_str();
  const std::string name = script.callbackProperty;
  int32_t answer = 0;

  if (name == "PageCallback" || name == "ViewCallback") {
    const standin::ScriptedPage page(script);
    // Both calls hand out pointers into page, which itself points into the script's strings, so
    // page must outlive them. With nullRecord the record is null, yet the page callback still gets
    // a list.
    answer = name == "PageCallback" ? EntryOf<PageCallback_t>(entry)(page.Record(), page.List(), userdata)
                                    : EntryOf<ViewCallback_t>(entry)(page.Record(), userdata);
    engine.Log("callback %s -> %d", name.c_str(), answer);
  } else if (name == "FieldAnalyzeCallback") {
    answer = EntryOf<FieldAnalyzeCallback_t>(entry)(a.values[0], text, userdata);
    engine.Log("callback %s -> %d", name.c_str(), answer);
  } else if (name == "FormularCallback") {
    // Guard bytes behind the engine's buffer show a copy-back that overruns.
    constexpr size_t kGuard = 16;
    // Zero or negative capacity leaves a buffer of guard bytes alone. With capacity 8 the buffer
    // has 24 bytes, and bytes 8 to 23 are the guard.
    const size_t capacity = a.capacity > 0 ? static_cast<size_t>(a.capacity) : 0;
    std::vector<char> buffer(capacity + kGuard, '~');
    // The text is cut at the capacity and terminated only where a byte is left: "abc" in 8 bytes
    // gets a NUL at index 3, while "abcd" in 3 bytes becomes "abc" with none.
    const size_t used = std::min(capacity, std::strlen(text));
    std::memcpy(buffer.data(), text, used);
    if (used < capacity) buffer[used] = '\0';
    // The callback sees the scripted capacity as given, even a negative one, and may change it;
    // the log shows the value after the call.
    int32_t length = a.capacity;
    answer = EntryOf<RecControlCallback_t>(entry)(userdata, a.values[0], buffer.data(), &length);
    bool overrun = false;
    for (size_t i = capacity; i < buffer.size(); ++i) overrun = overrun || buffer[i] != '~';
    // strnlen keeps the read off the guard when the callback left no terminator. A full buffer
    // then gives a size equal to the capacity, logged as terminated=0; so does a capacity of 0.
    const std::string data(buffer.data(), strnlen(buffer.data(), capacity));
    engine.Log("callback %s -> %d data=%s terminated=%d length=%d%s", name.c_str(), answer, data.c_str(),
               data.size() < capacity ? 1 : 0, length, overrun ? " OVERRUN" : "");
  } else if (name == "SignCallback") {
    // Local copies give the callback something to write to without changing the const script. The
    // values it leaves there are not logged.
    int32_t length = a.values[0];
    int32_t signIndex = a.values[1];
    answer = EntryOf<SignCallback_t>(entry)(userdata, text, &length, &signIndex);
    engine.Log("callback %s -> %d", name.c_str(), answer);
  } else if (name == "SignInfoCallback") {
    const SignInfoRecord info{a.values[0], a.values[1], a.values[2], a.values[3], a.values[4], a.values[5]};
    answer = EntryOf<SignInfoCallback_t>(entry)(userdata, a.nullRecord != 0 ? nullptr : &info);
    engine.Log("callback %s -> %d", name.c_str(), answer);
  }
}

// Kinds of the properties the engine knows itself; everything else is text.
struct Setup {
  // Runs while the library is being loaded, as the constructor of a static object, so the
  // declarations and the firer are in place before a caller can reach an export by name. Reset
  // comes first, ahead of everything set up here.
  Setup() {
    standin::EngineState& engine = Engine();
    engine.Reset();
    standin::DeclareCallbackProperties(kCallbacks);
    engine.Declare("ParentHwnd", STANDIN_INT);
    engine.SetFirer(FireCallback);
  }
} setup;

// The caller must hold the engine lock, since the property is read through the pointer that Find
// returns. An absent property, or one shorter than four bytes, gives 1; memcpy reads the value
// without relying on the alignment of the bytes.
int32_t DialogResult(int32_t job) {
  const standin::Property* p = Engine().Find(job, "DialogResult");
  int32_t value = 1;
  if (p != nullptr && p->bytes.size() >= sizeof value) std::memcpy(&value, p->bytes.data(), sizeof value);
  return value;
}

// Keeps the lock from the lookup to the answer, so that the result cannot change in between.
int32_t Dialog(const char* exportName, int32_t job, int32_t* out) {
  auto lock = Engine().Enter();
  return standin::Word(exportName, job, out, DialogResult(job));
}

}  // namespace

extern "C" {

int32_t ZubPrPrint() { return standin::Action("ZubPrPrint", 0); }
int32_t ZubPrLoad() { return standin::Action("ZubPrLoad", 0); }
int32_t ZubPrSave() { return standin::Action("ZubPrSave", 0); }
int32_t ZubMailSend() { return standin::Action("ZubMailSend", 0); }
int32_t ZubPrShowPrintDialog(int32_t* a_pOut) { return Dialog("ZubPrShowPrintDialog", 0, a_pOut); }
int32_t ZubPrShowPrintSetupDialog(int32_t* a_pOut) { return Dialog("ZubPrShowPrintSetupDialog", 0, a_pOut); }
int32_t ZubPrShowPageSetupDialog(int32_t* a_pOut) { return Dialog("ZubPrShowPageSetupDialog", 0, a_pOut); }
int32_t ZubPrSetProperty(const char* a_pName, const void* a_pValue) {
  return standin::SetProperty("ZubPrSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubPrGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return standin::GetProperty("ZubPrGetProperty", 0, a_pName, a_pBuffer, a_Length);
}
int32_t ZubPrGetVersion(int32_t* a_pOut) { return standin::Word("ZubPrGetVersion", 0, a_pOut, kVersion); }
int32_t ZubPrGetLastError(int32_t* a_pOut) { return standin::LastError("ZubPrGetLastError", 0, a_pOut); }
#ifndef STANDIN_LACKS_ZubPrGetLastErrorText
// When this definition is left out, the declaration from the export list stays, but an unused
// declaration makes no symbol, so a lookup by name finds nothing.
int32_t ZubPrGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return standin::LastErrorText("ZubPrGetLastErrorText", 0, a_pBuffer, a_Length);
}
#endif
int32_t ZubPrGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Length) {
  return standin::ErrorText("ZubPrGetErrorText", 0, a_Error, a_pBuffer, a_Length);
}
int32_t ZubPrJobCreate(int32_t* a_pJob, int32_t a_Reserved) {
  return standin::CreateJob("ZubPrJobCreate", "reserved", a_pJob, a_Reserved);
}
int32_t ZubPrJobFree(int32_t* a_pJob) { return standin::FreeJob("ZubPrJobFree", a_pJob); }
int32_t ZubPrJobPrint(int32_t a_Job) { return standin::Action("ZubPrJobPrint", a_Job); }
int32_t ZubPrJobLoad(int32_t a_Job) { return standin::Action("ZubPrJobLoad", a_Job); }
int32_t ZubPrJobSave(int32_t a_Job) { return standin::Action("ZubPrJobSave", a_Job); }
int32_t ZubPrJobConvert(int32_t a_Job) { return standin::Action("ZubPrJobConvert", a_Job); }
int32_t ZubPrJobMailSend(int32_t a_Job) { return standin::Action("ZubPrJobMailSend", a_Job); }
int32_t ZubPrJobGetProperty(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return standin::GetProperty("ZubPrJobGetProperty", a_Job, a_pName, a_pBuffer, a_Length);
}
int32_t ZubPrJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length) {
  return standin::SetProperty("ZubPrJobSetProperty", a_Job, a_pName, a_pValue, a_Length);
}
int32_t ZubPrJobGetError(int32_t a_Job, int32_t* a_pOut) {
  return standin::LastError("ZubPrJobGetError", a_Job, a_pOut);
}
int32_t ZubPrJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Length) {
  return standin::LastErrorText("ZubPrJobGetErrorText", a_Job, a_pBuffer, a_Length);
}
int32_t ZubPrGetVersionText(char* a_pBuffer, int32_t a_Length) {
  return standin::VersionText("ZubPrGetVersionText", "Print stand-in 1.2.3", a_pBuffer, a_Length);
}
int32_t ZubPrJobShowPrintDialog(int32_t a_Job, int32_t* a_pOut) {
  return Dialog("ZubPrJobShowPrintDialog", a_Job, a_pOut);
}
int32_t ZubPrJobShowPrintSetupDialog(int32_t a_Job, int32_t* a_pOut) {
  return Dialog("ZubPrJobShowPrintSetupDialog", a_Job, a_pOut);
}
int32_t ZubPrJobShowPageSetupDialog(int32_t a_Job, int32_t* a_pOut) {
  return Dialog("ZubPrJobShowPageSetupDialog", a_Job, a_pOut);
}

}  // extern "C"
