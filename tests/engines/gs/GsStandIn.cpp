// Stand-in for the engine "zubgs32.dll": exactly the exports the GS wrapper
// binds, over the stand-in framework. Built once more without one export
// (STANDIN_LACKS_ZubGsGetErrorText) for the tests of incomplete libraries.
#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "wrappers/gs/GsEngineExports.h"

extern "C" {
// Maps the engine's exports onto the shared framework helpers, adding the export's name and, for
// calls bound to a job, the handle; engine-wide calls use 0 in its place. Nothing is validated or
// remembered at this level, so results and errors are whatever the helpers return. The names are
// plain string literals, so renaming an export means changing its literal as well.
#define ZUB_GS_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
// Declares the listed exports with default visibility before they are defined; a definition that
// strays from its listed parameters stops the build.
ZUB_GS_EXPORTS(ZUB_GS_DECLARE)
#undef ZUB_GS_DECLARE
}

using namespace standin;

extern "C" {

int32_t ZubGsSetProperty(const char* a_pName, const void* a_pValue) {
  // No length comes with this call, hence -1; the job setter below forwards a real one.
  return SetProperty("ZubGsSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubGsGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty("ZubGsGetProperty", 0, a_pName, a_pBuffer, a_Length);
}
int32_t ZubGsGetVersion(int32_t* a_pOut) { return Word("ZubGsGetVersion", 0, a_pOut, 0x01090000); }
int32_t ZubGsExecute() { return Action("ZubGsExecute", 0); }
int32_t ZubGsGetLastError(int32_t* a_pOut) { return LastError("ZubGsGetLastError", 0, a_pOut); }
int32_t ZubGsGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return LastErrorText("ZubGsGetLastErrorText", 0, a_pBuffer, a_Length);
}
#ifndef STANDIN_LACKS_ZubGsGetErrorText
// Leaving this definition out does not break the build, since the list only declares the function
// and nothing here calls it.
int32_t ZubGsGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Length) {
  return ErrorText("ZubGsGetErrorText", 0, a_Error, a_pBuffer, a_Length);
}
#endif
int32_t ZubGsJobCreate(int32_t* a_pJob, int32_t a_Reserved) {
  return CreateJob("ZubGsJobCreate", "reserved", a_pJob, a_Reserved);
}
int32_t ZubGsJobFree(int32_t* a_pJob) { return FreeJob("ZubGsJobFree", a_pJob); }
// Same helper as ZubGsExecute, but under the caller's handle and its own name.
int32_t ZubGsJobExecute(int32_t a_Job) { return Action("ZubGsJobExecute", a_Job); }
int32_t ZubGsJobGetProperty(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty("ZubGsJobGetProperty", a_Job, a_pName, a_pBuffer, a_Length);
}
int32_t ZubGsJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length) {
  return SetProperty("ZubGsJobSetProperty", a_Job, a_pName, a_pValue, a_Length);
}
int32_t ZubGsJobGetError(int32_t a_Job, int32_t* a_pOut) { return LastError("ZubGsJobGetError", a_Job, a_pOut); }
int32_t ZubGsJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Length) {
  return LastErrorText("ZubGsJobGetErrorText", a_Job, a_pBuffer, a_Length);
}
int32_t ZubGsGetVersionText(char* a_pBuffer, int32_t a_Length) {
  return VersionText("ZubGsGetVersionText", "GS stand-in 1.9", a_pBuffer, a_Length);
}

}  // extern "C"
