// The job engine "ZubJob32.dll": its exports in the order the job wrapper
// binds them, its output callback, and the XML libraries it needs.
//
// The engine takes its callback's address and user data as decimal texts.
#pragma once

#include <cstdint>

// X(export, result, parameters)
#define ZUB_JOB_EXPORTS(X)                                                                                   \
  X(ZubJobExecute, int32_t, ())                                                                              \
  X(ZubJobGetLastError, int32_t, (int32_t * a_pOut))                                                         \
  X(ZubJobGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                                    \
  X(ZubJobGetVersion, int32_t, (int32_t * a_pOut))                                                           \
  X(ZubJobGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))                                      \
  X(ZubJobGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Length))                    \
  X(ZubJobSetProperty, int32_t, (const char* a_pName, const void* a_pValue))                                 \
  X(ZubJobJobGetProperty, int32_t, (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length))  \
  X(ZubJobJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue))               \
  X(ZubJobJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Reserved))                                        \
  X(ZubJobJobFree, int32_t, (int32_t * a_pJob))                                                              \
  X(ZubJobJobGetError, int32_t, (int32_t a_Job, int32_t * a_pOut))                                           \
  X(ZubJobJobGetErrorText, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t a_Length))                      \
  X(ZubJobJobExecute, int32_t, (int32_t a_Job))

// X(entry property, user-data property), both decimal texts.
#define ZUB_JOB_CALLBACK_PROPERTIES(X) X("MemoryOutputCallback", "MemoryOutputUserdata")

namespace job_engine {

#define ZUB_JOB_TYPE(name, result, params) using name##_t = result params;
ZUB_JOB_EXPORTS(ZUB_JOB_TYPE)
#undef ZUB_JOB_TYPE

enum Export : int32_t {
#define ZUB_JOB_INDEX(name, result, params) k##name,
  ZUB_JOB_EXPORTS(ZUB_JOB_INDEX)
#undef ZUB_JOB_INDEX
  kExportCount
};

// The libraries the engine needs, loaded before it from the engine directory.
inline constexpr char kXercesLibrary[] = "xerces-c_2_2_0.dll";
inline constexpr char kXalanLibrary[] = "Xalan-C_1_5_0.dll";

// The output callback: the text, its length, the user data, an error number.
using OutputCallback_t = int32_t(const char* a_pText, int32_t a_Length, void* a_pUserdata, int32_t a_Error);

}  // namespace job_engine
