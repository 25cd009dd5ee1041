// Stand-in for the e-PDF engine "zubepdf32.dll": exactly the exports the
// E-PDF wrapper binds, over the stand-in framework (the job variant of the
// is-e-PDF test is bound by no wrapper and not exported). Built once more
// without one export (STANDIN_LACKS_ZubEpdfJobFree) for the tests of
// incomplete libraries.
#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "wrappers/epdf/EpdfEngineExports.h"

extern "C" {
// Turns calls on the engine's exports into framework calls that carry the export's name, the
// arguments and, where one applies, a job number. The engine-wide calls and their ZubEpdfJob
// counterparts share the same helpers and differ in the name and in passing 0 or the caller's
// handle. The embedded-file pair goes through WithWord first, because Action has no parameter for
// an index. Job and property state is held by the framework, not here.
#define ZUB_EPDF_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
// These declarations must come before the definitions below, which inherit the default visibility
// from them and are checked against the listed signatures by the compiler.
ZUB_EPDF_EXPORTS(ZUB_EPDF_DECLARE)
#undef ZUB_EPDF_DECLARE
}

using namespace standin;

namespace {

// An export with one further word, which the log shows.
int32_t WithWord(const char* exportName, int32_t job, int32_t word) {
  // Held until the function returns, so the line with the word and the work of Action stay
  // together when several threads call in.
  auto lock = Engine().Enter();
  // The job is not part of this line; it goes only to Action. ZubEpdfGetEmbeddedFile(3) logs
  // "ZubEpdfGetEmbeddedFile(word=3)" and then runs Action with job 0.
  Engine().Log("%s(word=%d)", exportName, word);
  return Action(exportName, job);
}

}  // namespace

extern "C" {

int32_t ZubEpdfSetProperty(const char* a_pName, const void* a_pValue) {
  // The -1 stands in for the length that this signature lacks.
  return SetProperty("ZubEpdfSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubEpdfGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty("ZubEpdfGetProperty", 0, a_pName, a_pBuffer, a_Length);
}
// The number here and the text in ZubEpdfGetVersionText are separate literals with nothing
// deriving one from the other, so a change of version has to touch both.
int32_t ZubEpdfGetVersion(int32_t* a_pOut) { return Word("ZubEpdfGetVersion", 0, a_pOut, 0x03010000); }
int32_t ZubEpdfGetVersionText(char* a_pBuffer, int32_t a_Length) {
  return VersionText("ZubEpdfGetVersionText", "ePdf stand-in 3.1", a_pBuffer, a_Length);
}
int32_t ZubEpdfGetEPdfInfo() { return Action("ZubEpdfGetEPdfInfo", 0); }
int32_t ZubEpdfGetEPdf() { return Action("ZubEpdfGetEPdf", 0); }
int32_t ZubEpdfIsEPdf() { return Action("ZubEpdfIsEPdf", 0); }
int32_t ZubEpdfIsEncryptedPdf() { return Action("ZubEpdfIsEncryptedPdf", 0); }
int32_t ZubEpdfGetEPdfSettings() { return Action("ZubEpdfGetEPdfSettings", 0); }
int32_t ZubEpdfIsPasswordValid() { return Action("ZubEpdfIsPasswordValid", 0); }
// The index is passed on as it comes, with no range check, so negative values are logged too.
int32_t ZubEpdfGetEmbeddedFile(int32_t a_Index) { return WithWord("ZubEpdfGetEmbeddedFile", 0, a_Index); }
int32_t ZubEpdfGetLastError(int32_t* a_pOut) { return LastError("ZubEpdfGetLastError", 0, a_pOut); }
int32_t ZubEpdfGetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  return LastErrorText("ZubEpdfGetLastErrorText", 0, a_pBuffer, a_Length);
}
int32_t ZubEpdfGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Length) {
  return ErrorText("ZubEpdfGetErrorText", 0, a_Error, a_pBuffer, a_Length);
}
int32_t ZubEpdfJobCreate(int32_t* a_pJob, int32_t a_Reserved) {
  return CreateJob("ZubEpdfJobCreate", "reserved", a_pJob, a_Reserved);
}
#ifndef STANDIN_LACKS_ZubEpdfJobFree
// Takes the address of the handle, not its value, and passes that pointer on unread. Without this
// definition the export is merely declared, which leaves it out of the built library.
int32_t ZubEpdfJobFree(int32_t* a_pJob) { return FreeJob("ZubEpdfJobFree", a_pJob); }
#endif
int32_t ZubEpdfJobGetEPdfInfo(int32_t a_Job) { return Action("ZubEpdfJobGetEPdfInfo", a_Job); }
int32_t ZubEpdfJobGetEPdf(int32_t a_Job) { return Action("ZubEpdfJobGetEPdf", a_Job); }
int32_t ZubEpdfJobIsEncryptedPdf(int32_t a_Job) { return Action("ZubEpdfJobIsEncryptedPdf", a_Job); }
int32_t ZubEpdfJobGetEPdfSettings(int32_t a_Job) { return Action("ZubEpdfJobGetEPdfSettings", a_Job); }
int32_t ZubEpdfJobGetEmbeddedFile(int32_t a_Job, int32_t a_Index) {
  return WithWord("ZubEpdfJobGetEmbeddedFile", a_Job, a_Index);
}
int32_t ZubEpdfJobGetProperty(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty("ZubEpdfJobGetProperty", a_Job, a_pName, a_pBuffer, a_Length);
}
// Unlike the engine-wide setter, this one has a length from its caller and forwards it unaltered.
int32_t ZubEpdfJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length) {
  return SetProperty("ZubEpdfJobSetProperty", a_Job, a_pName, a_pValue, a_Length);
}
int32_t ZubEpdfJobGetError(int32_t a_Job, int32_t* a_pOut) { return LastError("ZubEpdfJobGetError", a_Job, a_pOut); }
int32_t ZubEpdfJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Length) {
  return LastErrorText("ZubEpdfJobGetErrorText", a_Job, a_pBuffer, a_Length);
}

}  // extern "C"
