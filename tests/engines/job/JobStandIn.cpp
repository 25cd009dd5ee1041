// Stand-in for the job engine "ZubJob32.dll": exactly the exports the job
// wrapper binds, over the stand-in framework. The engine holds its callback's
// address and user data as decimal texts and reads them back whole with
// strtoull. Its execute exports fire the scripted output callback with the
// scripted text (its length from `capacity` when that is set, else the text's
// own) and values[0] as the error number.
//
// Job creation notes how many other threads were inside it at the same time,
// which shows whether the wrappers create their jobs one at a time.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "wrappers/job/JobEngineExports.h"

using namespace job_engine;
using standin::Engine;

extern "C" {
#define ZUB_JOB_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_JOB_EXPORTS(ZUB_JOB_DECLARE)
#undef ZUB_JOB_DECLARE
}

namespace {

constexpr int32_t kVersion = 0x04020000;

#define JOB_CALLBACK_PROPERTY(entry, userdata) constexpr const char* kOutputCallback[] = {entry, userdata};
ZUB_JOB_CALLBACK_PROPERTIES(JOB_CALLBACK_PROPERTY)
#undef JOB_CALLBACK_PROPERTY

void FireCallback(int32_t job, const standin::Script& script) {
  intptr_t entry = 0;
  void* userdata = nullptr;
  if (script.callbackProperty != kOutputCallback[0] ||
      !standin::CallbackTarget(job, kOutputCallback[0], kOutputCallback[1], &entry, &userdata)) {
    return;
  }
  const StandInCallbackArgs& a = script.args;
  const char* text = a.nullRecord != 0 ? nullptr : script.text.c_str();
  const int32_t length = a.capacity != 0 ? a.capacity : static_cast<int32_t>(script.text.size());
  const int32_t answer = reinterpret_cast<OutputCallback_t*>(entry)(text, length, userdata, a.values[0]);
  Engine().Log("callback %s -> %d", script.callbackProperty.c_str(), answer);
}

struct Setup {
  Setup() {
    Engine().Reset();
    Engine().SetFirer(FireCallback);
  }
} setup;

std::atomic<int32_t> g_creating{0};

}  // namespace

extern "C" {

int32_t ZubJobExecute() { return standin::Action("ZubJobExecute", 0); }
int32_t ZubJobGetLastError(int32_t* a_pOut) { return standin::LastError("ZubJobGetLastError", 0, a_pOut); }
int32_t ZubJobGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return standin::LastErrorText("ZubJobGetLastErrorText", 0, a_pBuffer, a_Length);
}
int32_t ZubJobGetVersion(int32_t* a_pOut) { return standin::Word("ZubJobGetVersion", 0, a_pOut, kVersion); }
int32_t ZubJobGetVersionText(char* a_pBuffer, int32_t a_Length) {
  return standin::VersionText("ZubJobGetVersionText", "Job stand-in 4.2.0", a_pBuffer, a_Length);
}
int32_t ZubJobGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return standin::GetProperty("ZubJobGetProperty", 0, a_pName, a_pBuffer, a_Length);
}
int32_t ZubJobSetProperty(const char* a_pName, const void* a_pValue) {
  return standin::SetProperty("ZubJobSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubJobJobGetProperty(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return standin::GetProperty("ZubJobJobGetProperty", a_Job, a_pName, a_pBuffer, a_Length);
}
int32_t ZubJobJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue) {
  return standin::SetProperty("ZubJobJobSetProperty", a_Job, a_pName, a_pValue, -1);
}
int32_t ZubJobJobCreate(int32_t* a_pJob, int32_t a_Reserved) {
  // Outside the engine's lock, so that callers that overlap are seen.
  const int32_t alongside = g_creating.fetch_add(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const int32_t result = standin::CreateJob("ZubJobJobCreate", "reserved", a_pJob, a_Reserved);
  g_creating.fetch_sub(1);
  auto lock = Engine().Enter();
  Engine().Log("ZubJobJobCreate alongside=%d", alongside);
  return result;
}
int32_t ZubJobJobFree(int32_t* a_pJob) { return standin::FreeJob("ZubJobJobFree", a_pJob); }
int32_t ZubJobJobGetError(int32_t a_Job, int32_t* a_pOut) {
  return standin::LastError("ZubJobJobGetError", a_Job, a_pOut);
}
int32_t ZubJobJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Length) {
  return standin::LastErrorText("ZubJobJobGetErrorText", a_Job, a_pBuffer, a_Length);
}
int32_t ZubJobJobExecute(int32_t a_Job) { return standin::Action("ZubJobJobExecute", a_Job); }

}  // extern "C"
