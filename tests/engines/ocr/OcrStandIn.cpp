// Stand-in for the text-recognition engine "zubocr32.dll": exactly the
// exports the OCR wrapper binds, over the stand-in framework. Every job keeps
// the properties written to it until it is freed; each call is logged with
// the job it acts on.
#include <cstring>
#include <string>

#include "tests/engines/StandIn.h"
#include "wrappers/ocr/OcrEngineExports.h"

using standin::Engine;

extern "C" {
// Implements the exports directly on the shared Engine object: each call takes the lock, logs
// itself and answers 1 or 0 by its own checks or by what the engine returns. Failures set up for a
// test are looked up by job and export name, with job 0 for creation.
#define ZUB_OCR_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_OCR_EXPORTS(ZUB_OCR_DECLARE)
#undef ZUB_OCR_DECLARE
}

namespace {
constexpr int32_t kVersion = 0x0405;
// Must stay an array: sizeof then counts the 16 characters plus the terminator, 17 in all.
constexpr char kVersionText[] = "OCR stand-in 4.5";
}  // namespace

extern "C" {

int32_t ZubOcrJobCreate(int32_t* a_pJob) {
  auto lock = Engine().Enter();
  const int32_t result = Engine().Failing(0, "ZubOcrJobCreate") ? 0 : Engine().CreateJob(a_pJob);
  // Logged after creation so that the new handle shows. The variable is read on failure too, so
  // callers should initialise it.
  Engine().Log("ZubOcrJobCreate() -> %d job=%d", result, a_pJob != nullptr ? *a_pJob : 0);
  return result;
}

int32_t ZubOcrJobStart(int32_t a_Job) {
  auto lock = Engine().Enter();
  Engine().Log("ZubOcrJobStart(job=%d)", a_Job);
  // Job 0 and unknown jobs are refused before Failing is asked.
  if (a_Job == 0 || !Engine().JobExists(a_Job) || Engine().Failing(a_Job, "ZubOcrJobStart")) return 0;
  return 1;
}

int32_t ZubOcrJobFree(int32_t* a_pJob) {
  auto lock = Engine().Enter();
  // Copied before FreeJob gets the pointer, so the log shows the handle as it was passed in.
  const int32_t job = a_pJob != nullptr ? *a_pJob : 0;
  const int32_t result = Engine().Failing(job, "ZubOcrJobFree") ? 0 : Engine().FreeJob(a_pJob);
  Engine().Log("ZubOcrJobFree(job=%d) -> %d", job, result);
  return result;
}

int32_t ZubOcrJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue) {
  auto lock = Engine().Enter();
  const int32_t result =
      a_Job == 0 || Engine().Failing(a_Job, "ZubOcrJobSetProperty") ? 0 : Engine().Set(a_Job, a_pName, a_pValue, -1);
  Engine().Log("ZubOcrJobSetProperty(job=%d,name=%s) -> %d", a_Job, a_pName != nullptr ? a_pName : "(null)", result);
  return result;
}

int32_t ZubOcrGetVersion(int32_t* a_pOut) {
  auto lock = Engine().Enter();
  Engine().Log("ZubOcrGetVersion()");
  if (a_pOut == nullptr) return 0;
  *a_pOut = kVersion;
  return 1;
}

int32_t ZubOcrGetVersionText(char* a_pBuffer, int32_t a_Length) {
  auto lock = Engine().Enter();
  Engine().Log("ZubOcrGetVersionText(length=%d)", a_Length);
  // All or nothing: length 17 succeeds, 16 writes nothing. The cast keeps the comparison signed,
  // so a negative length is refused instead of turning into a huge unsigned one.
  if (a_pBuffer == nullptr || a_Length < static_cast<int32_t>(sizeof kVersionText)) return 0;
  std::memcpy(a_pBuffer, kVersionText, sizeof kVersionText);
  return 1;
}

}  // extern "C"
