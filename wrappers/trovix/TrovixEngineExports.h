// The programming interfaces of the two printer drivers, "ZUBpdfTrAPI.dll"
// and "ZUBtifTrAPI.dll": one list of exports in the order both wrappers bind
// them, with each driver's name for the export (the two differ only in
// names). The wrappers' slots, thunks and members and the two stand-in
// engines are made from it, so a mismatch fails to compile.
#pragma once

#include <cstdint>

// X(index, PDF export, TIFF export, result, parameters)
#define ZUB_TROVIX_EXPORTS(X)                                                                                \
  X(JobCreate, ZubPdfTrJobCreate, ZubTiffTrJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Parent))         \
  X(JobFree, ZubPdfTrJobFree, ZubTiffTrJobFree, int32_t, (int32_t * a_pJob))                                 \
  X(JobPrint, ZubPdfTrJobPrint, ZubTiffTrJobPrint, int32_t, (int32_t a_Job))                                 \
  X(JobStart, ZubPdfTrJobStart, ZubTiffTrJobStart, int32_t, (int32_t a_Job))                                 \
  X(JobWaitFor, ZubPdfTrJobWaitFor, ZubTiffTrJobWaitFor, int32_t, (int32_t a_Job, int32_t a_Timeout))        \
  X(JobInitDevModeProperty, ZubPdfTrJobInitDevModeProperty, ZubTiffTrJobInitDevModeProperty, int32_t,        \
    (int32_t a_Job, int32_t a_With, int32_t * a_pFrom))                                                      \
  X(JobShowDevModeProperty, ZubPdfTrJobShowDevModeProperty, ZubTiffTrJobShowDevModeProperty, int32_t,        \
    (int32_t a_Job, int32_t * a_pResult))                                                                    \
  X(JobSaveDevModeProperty, ZubPdfTrJobSaveDevModeProperty, ZubTiffTrJobSaveDevModeProperty, int32_t,        \
    (int32_t a_Job, int32_t a_SaveAs))                                                                       \
  X(JobSetPropertyA, ZubPdfTrJobSetPropertyA, ZubTiffTrJobSetPropertyA, int32_t,                             \
    (int32_t a_Job, const char* a_pName, const void* a_pValue))                                              \
  X(JobGetPropertyA, ZubPdfTrJobGetPropertyA, ZubTiffTrJobGetPropertyA, int32_t,                             \
    (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length))                                 \
  X(JobGetError, ZubPdfTrJobGetError, ZubTiffTrJobGetError, int32_t, (int32_t a_Job, int32_t * a_pError))    \
  X(JobGetErrorText, ZubPdfTrJobGetErrorText, ZubTiffTrJobGetErrorTextA, int32_t,                            \
    (int32_t a_Job, char* a_pBuffer, int32_t a_Length))                                                      \
  X(APIGetVersionText, ZubPdfTrAPIGetVersionText, ZubTiffTrAPIGetVersionTextA, int32_t,                      \
    (char* a_pBuffer, int32_t a_Length))                                                                     \
  X(APIGetVersion, ZubPdfTrAPIGetVersion, ZubTiffTrAPIGetVersion, int32_t, (int32_t * a_pVersion))

namespace trovix_engine {
#define ZUB_TROVIX_TYPE(index, pdf, tif, result, params) using index##_t = result params;
ZUB_TROVIX_EXPORTS(ZUB_TROVIX_TYPE)
#undef ZUB_TROVIX_TYPE

enum Export : int32_t {
#define ZUB_TROVIX_INDEX(index, pdf, tif, result, params) k##index,
  ZUB_TROVIX_EXPORTS(ZUB_TROVIX_INDEX)
#undef ZUB_TROVIX_INDEX
  kExportCount
};
}  // namespace trovix_engine
