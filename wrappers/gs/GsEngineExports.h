// The engine "zubgs32.dll": its exports in the order the GS wrapper binds
// them. The wrapper's slots and thunks and the stand-in engine are made from
// this one list, so a mismatch fails to compile.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_GS_EXPORTS(X)                                                                                   \
  X(ZubGsSetProperty, int32_t, (const char* a_pName, const void* a_pValue))                                 \
  X(ZubGsGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Length))                    \
  X(ZubGsGetVersion, int32_t, (int32_t * a_pOut))                                                           \
  X(ZubGsExecute, int32_t, ())                                                                              \
  X(ZubGsGetLastError, int32_t, (int32_t * a_pOut))                                                         \
  X(ZubGsGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                                    \
  X(ZubGsGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Length))                       \
  X(ZubGsJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Reserved))                                        \
  X(ZubGsJobFree, int32_t, (int32_t * a_pJob))                                                              \
  X(ZubGsJobExecute, int32_t, (int32_t a_Job))                                                              \
  X(ZubGsJobGetProperty, int32_t, (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length))  \
  X(ZubGsJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length)) \
  X(ZubGsJobGetError, int32_t, (int32_t a_Job, int32_t * a_pOut))                                           \
  X(ZubGsJobGetErrorText, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t a_Length))                      \
  X(ZubGsGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))

namespace gs_engine {
#define ZUB_GS_TYPE(name, result, params) using name##_t = result params;
ZUB_GS_EXPORTS(ZUB_GS_TYPE)
#undef ZUB_GS_TYPE

enum Export : int32_t {
#define ZUB_GS_INDEX(name, result, params) k##name,
  ZUB_GS_EXPORTS(ZUB_GS_INDEX)
#undef ZUB_GS_INDEX
  kExportCount
};
}  // namespace gs_engine
