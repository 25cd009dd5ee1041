// Stand-in for the document-comparison engine "zubdiff32.dll": exactly the
// exports the diff wrapper binds, over the stand-in framework. Built once more
// without one export (STANDIN_LACKS_ZubDiffCompare) for the tests of
// incomplete libraries.
#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "wrappers/diff/DiffEngineExports.h"

extern "C" {
#define ZUB_DIFF_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
// Expanding the list ahead of the definitions gives them default visibility, and a definition
// whose parameters differ from its entry then fails to compile as a conflicting C-linkage
// declaration.
ZUB_DIFF_EXPORTS(ZUB_DIFF_DECLARE)
#undef ZUB_DIFF_DECLARE
}

using namespace standin;

extern "C" {

int32_t ZubDiffSetProperty(const char* a_pName, const void* a_pValue) {
  // This form takes no length, so -1 fills that argument; ZubDiffJobSetProperty hands on the
  // caller's length instead.
  return SetProperty("ZubDiffSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubDiffGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty("ZubDiffGetProperty", 0, a_pName, a_pBuffer, a_Length);
}
int32_t ZubDiffGetVersion(int32_t* a_pOut) { return Word("ZubDiffGetVersion", 0, a_pOut, 0x02000001); }
int32_t ZubDiffGetVersionText(char* a_pBuffer, int32_t a_Length) {
  return VersionText("ZubDiffGetVersionText", "Diff stand-in 2.0.1", a_pBuffer, a_Length);
}
int32_t ZubDiffGetLastError(int32_t* a_pOut) { return LastError("ZubDiffGetLastError", 0, a_pOut); }
int32_t ZubDiffGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return LastErrorText("ZubDiffGetLastErrorText", 0, a_pBuffer, a_Length);
}
int32_t ZubDiffGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Length) {
  return ErrorText("ZubDiffGetErrorText", 0, a_Error, a_pBuffer, a_Length);
}
#ifndef STANDIN_LACKS_ZubDiffCompare
// When the macro leaves this out, the declaration from the list remains but nothing defines it, so
// the library still builds and simply lacks the symbol.
int32_t ZubDiffCompare() { return Action("ZubDiffCompare", 0); }
#endif
int32_t ZubDiffJobCreate(int32_t* a_pJob, int32_t a_Reserved) {
  return CreateJob("ZubDiffJobCreate", "reserved", a_pJob, a_Reserved);
}
int32_t ZubDiffJobFree(int32_t* a_pJob) { return FreeJob("ZubDiffJobFree", a_pJob); }
// The handle is not checked here: 0 would reach Action just as ZubDiffCompare's does, told apart
// only by the name.
int32_t ZubDiffJobCompare(int32_t a_Job) { return Action("ZubDiffJobCompare", a_Job); }
int32_t ZubDiffJobGetProperty(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty("ZubDiffJobGetProperty", a_Job, a_pName, a_pBuffer, a_Length);
}
int32_t ZubDiffJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length) {
  return SetProperty("ZubDiffJobSetProperty", a_Job, a_pName, a_pValue, a_Length);
}
int32_t ZubDiffJobGetError(int32_t a_Job, int32_t* a_pOut) { return LastError("ZubDiffJobGetError", a_Job, a_pOut); }
int32_t ZubDiffJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Length) {
  return LastErrorText("ZubDiffJobGetErrorText", a_Job, a_pBuffer, a_Length);
}

}  // extern "C"
