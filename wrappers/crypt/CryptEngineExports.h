// The encryption engine "zubcry32.dll": its exports in the order the crypt
// wrapper binds them. The wrapper's slots and thunks and the stand-in engine
// are made from this one list, so a mismatch fails to compile.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_CRYPT_EXPORTS(X)                                                                                \
  X(ZubCrJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Reserved))                                        \
  X(ZubCrJobFree, int32_t, (int32_t * a_pJob))                                                              \
  X(ZubCrJobCrypt, int32_t, (int32_t a_Job))                                                                \
  X(ZubCrJobGetProperty, int32_t, (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length))  \
  X(ZubCrJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length)) \
  X(ZubCrJobGetError, int32_t, (int32_t a_Job, int32_t * a_pOut))                                           \
  X(ZubCrJobGetErrorText, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t a_Length))                      \
  X(ZubCrCrypt, int32_t, ())                                                                                \
  X(ZubCrSetProperty, int32_t, (const char* a_pName, const void* a_pValue))                                 \
  X(ZubCrGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Length))                    \
  X(ZubCrGetVersion, int32_t, (int32_t * a_pOut))                                                           \
  X(ZubCrGetLastError, int32_t, (int32_t * a_pOut))                                                         \
  X(ZubCrGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                                    \
  X(ZubCrGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Length))                       \
  X(ZubCrGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))

namespace crypt_engine {
#define ZUB_CRYPT_TYPE(name, result, params) using name##_t = result params;
ZUB_CRYPT_EXPORTS(ZUB_CRYPT_TYPE)
#undef ZUB_CRYPT_TYPE

enum Export : int32_t {
#define ZUB_CRYPT_INDEX(name, result, params) k##name,
  ZUB_CRYPT_EXPORTS(ZUB_CRYPT_INDEX)
#undef ZUB_CRYPT_INDEX
  kExportCount
};
}  // namespace crypt_engine
