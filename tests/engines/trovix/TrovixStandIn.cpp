// Stand-in for the printer drivers' programming interfaces: exactly the
// exports the printer-driver API wrappers bind, over the stand-in framework,
// under the PDF driver's names ("ZUBpdfTrAPI.dll") or, built with
// STANDIN_TROVIX_TIFF, the TIFF driver's ("ZUBtifTrAPI.dll"). STANDIN_VARIANT
// names the build in the version text (the copy in an install directory);
// STANDIN_LACKS_JobWaitFor leaves out that export.
//
// The device-settings exports answer numbers of their own: the
// initialisation's output is its input plus 1000, the shown result the job's
// "DevModeResult" (42 when none is set).
#include <cstdlib>

#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "wrappers/trovix/TrovixEngineExports.h"

#ifndef STANDIN_VARIANT
#define STANDIN_VARIANT "engine-directory"
#endif

// The bodies, one per export of the list, under names of their own...
extern "C" {
#define TROVIX_BODY(index, pdf, tif, result, params) result Trovix##index params;
ZUB_TROVIX_EXPORTS(TROVIX_BODY)
#undef TROVIX_BODY
}

// ...exported under the driver's names.
#ifdef STANDIN_TROVIX_TIFF
#define TROVIX_NAME(pdf, tif) tif
#else
#define TROVIX_NAME(pdf, tif) pdf
#endif

using namespace standin;

namespace {

const char* Name(const char* a_pPdf, const char* a_pTiff) {
#ifdef STANDIN_TROVIX_TIFF
  (void)a_pPdf;
  return a_pTiff;
#else
  (void)a_pTiff;
  return a_pPdf;
#endif
}
#define EXPORT_NAME(index) Name("ZubPdfTr" #index, "ZubTiffTr" #index)

}  // namespace

extern "C" {

int32_t TrovixJobCreate(int32_t* a_pJob, int32_t a_Parent) {
  return CreateJob(EXPORT_NAME(JobCreate), "parent", a_pJob, a_Parent);
}
int32_t TrovixJobFree(int32_t* a_pJob) { return FreeJob(EXPORT_NAME(JobFree), a_pJob); }
int32_t TrovixJobPrint(int32_t a_Job) { return Action(EXPORT_NAME(JobPrint), a_Job); }
int32_t TrovixJobStart(int32_t a_Job) { return Action(EXPORT_NAME(JobStart), a_Job); }
int32_t TrovixJobWaitFor(int32_t a_Job, int32_t a_Timeout) {
  auto lock = Engine().Enter();
  Engine().Log("%s(timeout=%d)", EXPORT_NAME(JobWaitFor), a_Timeout);
  return Action(EXPORT_NAME(JobWaitFor), a_Job);
}
int32_t TrovixJobInitDevModeProperty(int32_t a_Job, int32_t a_With, int32_t* a_pFrom) {
  auto lock = Engine().Enter();
  Engine().Log("%s(with=%d)", EXPORT_NAME(JobInitDevModeProperty), a_With);
  return Word(EXPORT_NAME(JobInitDevModeProperty), a_Job, a_pFrom, a_With + 1000);
}
int32_t TrovixJobShowDevModeProperty(int32_t a_Job, int32_t* a_pResult) {
  auto lock = Engine().Enter();
  const Property* shown = Engine().Find(a_Job, "DevModeResult");
  return Word(EXPORT_NAME(JobShowDevModeProperty), a_Job, a_pResult,
              shown != nullptr && !shown->bytes.empty() ? std::atoi(shown->bytes.c_str()) : 42);
}
int32_t TrovixJobSaveDevModeProperty(int32_t a_Job, int32_t a_SaveAs) {
  auto lock = Engine().Enter();
  Engine().Log("%s(saveAs=%d)", EXPORT_NAME(JobSaveDevModeProperty), a_SaveAs);
  return Action(EXPORT_NAME(JobSaveDevModeProperty), a_Job);
}
int32_t TrovixJobSetPropertyA(int32_t a_Job, const char* a_pName, const void* a_pValue) {
  return SetProperty(EXPORT_NAME(JobSetPropertyA), a_Job, a_pName, a_pValue, -1);
}
int32_t TrovixJobGetPropertyA(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  return GetProperty(EXPORT_NAME(JobGetPropertyA), a_Job, a_pName, a_pBuffer, a_Length);
}
int32_t TrovixJobGetError(int32_t a_Job, int32_t* a_pError) { return LastError(EXPORT_NAME(JobGetError), a_Job, a_pError); }
int32_t TrovixJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Length) {
  return LastErrorText(Name("ZubPdfTrJobGetErrorText", "ZubTiffTrJobGetErrorTextA"), a_Job, a_pBuffer, a_Length);
}
int32_t TrovixAPIGetVersionText(char* a_pBuffer, int32_t a_Length) {
  return VersionText(Name("ZubPdfTrAPIGetVersionText", "ZubTiffTrAPIGetVersionTextA"),
                     "Trovix stand-in 4.2 " STANDIN_VARIANT, a_pBuffer, a_Length);
}
int32_t TrovixAPIGetVersion(int32_t* a_pVersion) { return Word(EXPORT_NAME(APIGetVersion), 0, a_pVersion, 0x04020000); }

#ifdef STANDIN_LACKS_JobWaitFor
// The variant exports it under another name only.
#define ZubPdfTrJobWaitFor StandInLacksJobWaitFor
#define ZubTiffTrJobWaitFor StandInLacksJobWaitFor
#endif
#define TROVIX_EXPORT(index, pdf, tif, result, params) \
  __attribute__((visibility("default"), alias("Trovix" #index))) result TROVIX_NAME(pdf, tif) params;
ZUB_TROVIX_EXPORTS(TROVIX_EXPORT)
#undef TROVIX_EXPORT

}  // extern "C"
