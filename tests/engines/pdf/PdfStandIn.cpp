// Stand-in for the PDF engine "zubpdf32.dll": exactly the exports the PDF
// wrapper binds, over the stand-in framework. Its merge and join fire the
// scripted page, view and abort-document callbacks with the scripted values
// (page records as the print stand-in fills them; CurrentPage and PageCount
// of the abort-document record in values 0 and 1).
#include <string>

#include "tests/engines/StandIn.h"
#include "tests/engines/print/ScriptedPage.h"
#include "tests/engines/StandInExports.h"
#include "wrappers/pdf/PdfEngineExports.h"

using namespace pdf_engine;
using standin::Engine;

extern "C" {
// Forwards the exports to the shared helpers and adds the one thing they cannot know, how to call
// this engine's callbacks. Setup resets the engine as the library loads, declares the callback
// properties and registers FireCallback with the framework. FireCallback then gets a job and a
// script, finds the address and user data stored for that job, builds the scripted record and logs
// the callback's answer.
#define ZUB_PDF_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_PDF_EXPORTS(ZUB_PDF_DECLARE)
#undef ZUB_PDF_DECLARE
}

namespace {

constexpr int32_t kVersion = 0x03000001;

// Pairs of property names, one for the function's address and one for its user data. They are
// expanded from the wrapper's list, so both sides use the same names.
constexpr standin::CallbackProperty kCallbacks[] = {
#define PDF_CALLBACK_PROPERTY(entry, userdata) {entry, userdata},
    ZUB_PDF_CALLBACK_PROPERTIES(PDF_CALLBACK_PROPERTY)
#undef PDF_CALLBACK_PROPERTY
};

// Returns without a log line when the scripted name is not in the table or the job has no target
// for it, so a missing "callback" line means that nothing was called.
void FireCallback(int32_t job, const standin::Script& script) {
  const standin::CallbackProperty* callback = standin::FindCallbackProperty(kCallbacks, script.callbackProperty);
  intptr_t entry = 0;
  void* userdata = nullptr;
  if (callback == nullptr || !standin::CallbackTarget(job, callback->entry, callback->userdata, &entry, &userdata)) {
    return;
  }
  const StandInCallbackArgs& a = script.args;
  const std::string& name = script.callbackProperty;
  int32_t answer = 0;
  // The name decides the function type the address is cast to. A name that is neither this one nor
  // "PageCallback" is called as a view callback, so a new entry in the wrapper's list with another
  // signature needs its own branch here.
  if (name == "AbortDocCallback") {
    // Lives on the stack for this one call, so the callback must not keep the pointer.
    const AbortDocRecord info{a.values[0], a.values[1]};
    // With nullRecord set, the callback gets a null record but still its user data.
    answer = reinterpret_cast<AbortDocCallback_t*>(entry)(a.nullRecord != 0 ? nullptr : &info, userdata);
  } else {
    // Kept as a named object until the callback has returned, since the record and the list are
    // obtained from it.
    const standin::ScriptedPage page(script);
    // The page callback takes the list as an extra argument, the view callback only the record and
    // the user data.
    answer = name == "PageCallback" ? reinterpret_cast<PageCallback_t*>(entry)(page.Record(), page.List(), userdata)
                                    : reinterpret_cast<ViewCallback_t*>(entry)(page.Record(), userdata);
  }
  Engine().Log("callback %s -> %d", name.c_str(), answer);
}

// Built as the library loads, ahead of the first export call. The reset comes first, so that it
// cannot wipe out the declarations and the registration that follow.
struct Setup {
  Setup() {
    standin::EngineState& engine = Engine();
    engine.Reset();
    standin::DeclareCallbackProperties(kCallbacks);
    // Declared separately from the table; FireCallback calls only names found in kCallbacks.
    engine.Declare("IllegalCallback", STANDIN_POINTER);
    engine.SetFirer(FireCallback);
  }
} setup;

}  // namespace

extern "C" {

// Does not call FireCallback itself; the callbacks are reached through the function registered in
// Setup.
int32_t ZubPdfMerge() { return standin::Action("ZubPdfMerge", 0); }
int32_t ZubPdfJoin() { return standin::Action("ZubPdfJoin", 0); }
// Shows no dialog; the helper is given the fixed word 1, as in the job form.
int32_t ZubPdfShowPrintDialog(int32_t* a_pOut) { return standin::Word("ZubPdfShowPrintDialog", 0, a_pOut, 1); }
int32_t ZubPdfSetProperty(const char* a_pName, const void* a_pValue) {
  return standin::SetProperty("ZubPdfSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubPdfGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return standin::GetProperty("ZubPdfGetProperty", 0, a_pName, a_pBuffer, a_Length);
}
int32_t ZubPdfGetVersion(int32_t* a_pOut) { return standin::Word("ZubPdfGetVersion", 0, a_pOut, kVersion); }
int32_t ZubPdfGetLastError(int32_t* a_pOut) { return standin::LastError("ZubPdfGetLastError", 0, a_pOut); }
int32_t ZubPdfGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return standin::LastErrorText("ZubPdfGetLastErrorText", 0, a_pBuffer, a_Length);
}
int32_t ZubPdfGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Length) {
  return standin::ErrorText("ZubPdfGetErrorText", 0, a_Error, a_pBuffer, a_Length);
}
int32_t ZubPdfJobCreate(int32_t* a_pJob, int32_t a_Reserved) {
  return standin::CreateJob("ZubPdfJobCreate", "reserved", a_pJob, a_Reserved);
}
int32_t ZubPdfJobFree(int32_t* a_pJob) { return standin::FreeJob("ZubPdfJobFree", a_pJob); }
int32_t ZubPdfJobMerge(int32_t a_Job) { return standin::Action("ZubPdfJobMerge", a_Job); }
int32_t ZubPdfJobJoin(int32_t a_Job) { return standin::Action("ZubPdfJobJoin", a_Job); }
int32_t ZubPdfJobShowPrintDialog(int32_t a_Job, int32_t* a_pOut) {
  return standin::Word("ZubPdfJobShowPrintDialog", a_Job, a_pOut, 1);
}
int32_t ZubPdfJobGetProperty(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return standin::GetProperty("ZubPdfJobGetProperty", a_Job, a_pName, a_pBuffer, a_Length);
}
// Passes the caller's length on, whereas ZubPdfSetProperty has none to give and passes -1.
int32_t ZubPdfJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length) {
  return standin::SetProperty("ZubPdfJobSetProperty", a_Job, a_pName, a_pValue, a_Length);
}
int32_t ZubPdfJobGetError(int32_t a_Job, int32_t* a_pOut) {
  return standin::LastError("ZubPdfJobGetError", a_Job, a_pOut);
}
int32_t ZubPdfJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Length) {
  return standin::LastErrorText("ZubPdfJobGetErrorText", a_Job, a_pBuffer, a_Length);
}
int32_t ZubPdfGetVersionText(char* a_pBuffer, int32_t a_Length) {
  return standin::VersionText("ZubPdfGetVersionText", "Pdf stand-in 3.0.1", a_pBuffer, a_Length);
}

}  // extern "C"
