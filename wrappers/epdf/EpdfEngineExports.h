// The e-PDF engine "zubepdf32.dll": its exports in the order the E-PDF
// wrapper binds them. The wrapper's slots and thunks and the stand-in engine
// are made from this one list, so a mismatch fails to compile.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_EPDF_EXPORTS(X)                                                                                 \
  X(ZubEpdfSetProperty, int32_t, (const char* a_pName, const void* a_pValue))                               \
  X(ZubEpdfGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Length))                  \
  X(ZubEpdfGetVersion, int32_t, (int32_t * a_pOut))                                                         \
  X(ZubEpdfGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))                                    \
  X(ZubEpdfGetEPdfInfo, int32_t, ())                                                                        \
  X(ZubEpdfGetEPdf, int32_t, ())                                                                            \
  X(ZubEpdfIsEPdf, int32_t, ())                                                                             \
  X(ZubEpdfIsEncryptedPdf, int32_t, ())                                                                     \
  X(ZubEpdfGetEPdfSettings, int32_t, ())                                                                    \
  X(ZubEpdfIsPasswordValid, int32_t, ())                                                                    \
  X(ZubEpdfGetEmbeddedFile, int32_t, (int32_t a_Index))                                                     \
  X(ZubEpdfGetLastError, int32_t, (int32_t * a_pOut))                                                       \
  X(ZubEpdfGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                                  \
  X(ZubEpdfGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Length))                     \
  X(ZubEpdfJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Reserved))                                      \
  X(ZubEpdfJobFree, int32_t, (int32_t * a_pJob))                                                            \
  X(ZubEpdfJobGetEPdfInfo, int32_t, (int32_t a_Job))                                                        \
  X(ZubEpdfJobGetEPdf, int32_t, (int32_t a_Job))                                                            \
  X(ZubEpdfJobIsEncryptedPdf, int32_t, (int32_t a_Job))                                                     \
  X(ZubEpdfJobGetEPdfSettings, int32_t, (int32_t a_Job))                                                    \
  X(ZubEpdfJobGetEmbeddedFile, int32_t, (int32_t a_Job, int32_t a_Index))                                   \
  X(ZubEpdfJobGetProperty, int32_t, (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length)) \
  X(ZubEpdfJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length)) \
  X(ZubEpdfJobGetError, int32_t, (int32_t a_Job, int32_t * a_pOut))                                         \
  X(ZubEpdfJobGetErrorText, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t a_Length))

namespace epdf_engine {
#define ZUB_EPDF_TYPE(name, result, params) using name##_t = result params;
ZUB_EPDF_EXPORTS(ZUB_EPDF_TYPE)
#undef ZUB_EPDF_TYPE

enum Export : int32_t {
#define ZUB_EPDF_INDEX(name, result, params) k##name,
  ZUB_EPDF_EXPORTS(ZUB_EPDF_INDEX)
#undef ZUB_EPDF_INDEX
  kExportCount
};
}  // namespace epdf_engine
