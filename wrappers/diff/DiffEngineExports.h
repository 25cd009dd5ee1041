// The document-comparison engine "zubdiff32.dll": its exports in the order the
// diff wrapper binds them. The wrapper's slots and thunks and the stand-in
// engine are made from this one list, so a mismatch fails to compile.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_DIFF_EXPORTS(X)                                                                                 \
  X(ZubDiffSetProperty, int32_t, (const char* a_pName, const void* a_pValue))                               \
  X(ZubDiffGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Length))                  \
  X(ZubDiffGetVersion, int32_t, (int32_t * a_pOut))                                                         \
  X(ZubDiffGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))                                    \
  X(ZubDiffGetLastError, int32_t, (int32_t * a_pOut))                                                       \
  X(ZubDiffGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                                  \
  X(ZubDiffGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Length))                     \
  X(ZubDiffCompare, int32_t, ())                                                                            \
  X(ZubDiffJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Reserved))                                      \
  X(ZubDiffJobFree, int32_t, (int32_t * a_pJob))                                                            \
  X(ZubDiffJobCompare, int32_t, (int32_t a_Job))                                                            \
  X(ZubDiffJobGetProperty, int32_t, (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length)) \
  X(ZubDiffJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length)) \
  X(ZubDiffJobGetError, int32_t, (int32_t a_Job, int32_t * a_pOut))                                         \
  X(ZubDiffJobGetErrorText, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t a_Length))

namespace diff_engine {
#define ZUB_DIFF_TYPE(name, result, params) using name##_t = result params;
ZUB_DIFF_EXPORTS(ZUB_DIFF_TYPE)
#undef ZUB_DIFF_TYPE

enum Export : int32_t {
#define ZUB_DIFF_INDEX(name, result, params) k##name,
  ZUB_DIFF_EXPORTS(ZUB_DIFF_INDEX)
#undef ZUB_DIFF_INDEX
  kExportCount
};
}  // namespace diff_engine
