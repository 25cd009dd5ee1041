// Stand-in for the encryption engine "zubcry32.dll": exactly the exports the
// crypt wrapper binds, over the stand-in framework. Built once more without
// one export (STANDIN_LACKS_ZubCrGetVersion) for the tests of incomplete
// libraries.
#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "wrappers/crypt/CryptEngineExports.h"

extern "C" {
// Each entry of the wrapper's export list becomes a prototype with default visibility, so the
// definitions below stay exported even in a build that hides symbols by default. Under C linkage a
// definition whose result or parameters differ from the list does not compile, which keeps both
// sides in step.
#define ZUB_CRYPT_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_CRYPT_EXPORTS(ZUB_CRYPT_DECLARE)
#undef ZUB_CRYPT_DECLARE
}

using namespace standin;

extern "C" {

// Every export hands its own name to the framework as a literal, so renaming one means changing
// the literal too.
int32_t ZubCrJobCreate(int32_t* a_pJob, int32_t a_Reserved) {
  return CreateJob("ZubCrJobCreate", "reserved", a_pJob, a_Reserved);
}
int32_t ZubCrJobFree(int32_t* a_pJob) { return FreeJob("ZubCrJobFree", a_pJob); }
int32_t ZubCrJobCrypt(int32_t a_Job) { return Action("ZubCrJobCrypt", a_Job); }
int32_t ZubCrJobGetProperty(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty("ZubCrJobGetProperty", a_Job, a_pName, a_pBuffer, a_Length);
}
int32_t ZubCrJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length) {
  return SetProperty("ZubCrJobSetProperty", a_Job, a_pName, a_pValue, a_Length);
}
int32_t ZubCrJobGetError(int32_t a_Job, int32_t* a_pOut) { return LastError("ZubCrJobGetError", a_Job, a_pOut); }
int32_t ZubCrJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Length) {
  return LastErrorText("ZubCrJobGetErrorText", a_Job, a_pBuffer, a_Length);
}
// Exports without a job parameter pass 0 where the job versions pass a_Job, so both kinds share
// the same framework functions.
int32_t ZubCrCrypt() { return Action("ZubCrCrypt", 0); }
// This signature has no length, so -1 goes in its place; ZubCrJobSetProperty passes on the length
// its caller gave.
int32_t ZubCrSetProperty(const char* a_pName, const void* a_pValue) {
  return SetProperty("ZubCrSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubCrGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty("ZubCrGetProperty", 0, a_pName, a_pBuffer, a_Length);
}
#ifndef STANDIN_LACKS_ZubCrGetVersion
// With STANDIN_LACKS_ZubCrGetVersion set, only the prototype from the list remains, and a
// prototype alone puts no symbol into the library.
int32_t ZubCrGetVersion(int32_t* a_pOut) { return Word("ZubCrGetVersion", 0, a_pOut, 0x01030000); }
#endif
int32_t ZubCrGetLastError(int32_t* a_pOut) { return LastError("ZubCrGetLastError", 0, a_pOut); }
int32_t ZubCrGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return LastErrorText("ZubCrGetLastErrorText", 0, a_pBuffer, a_Length);
}
int32_t ZubCrGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Length) {
  return ErrorText("ZubCrGetErrorText", 0, a_Error, a_pBuffer, a_Length);
}
int32_t ZubCrGetVersionText(char* a_pBuffer, int32_t a_Length) {
  return VersionText("ZubCrGetVersionText", "Crypt stand-in 1.3", a_pBuffer, a_Length);
}

}  // extern "C"
