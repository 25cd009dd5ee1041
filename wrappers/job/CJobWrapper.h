// The wrapper of the job engine "ZubJob32.dll" (module "job") for the job
// ident "job": the engine runs job descriptions and reports their output to
// the client through one callback. The engine needs two XML libraries, which
// the wrapper loads before it; initialisation runs under one process-wide
// lock. Every property read and write goes through the engine job, and the
// callback's address and user data reach the engine as decimal texts.
#pragma once

#include <cstdint>

#include "platform/DynamicLibrary.h"
#include "wrappers/dispatch/CCriticalSection.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/SharedSpecialNames.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/job/JobEngineExports.h"

// Held by every job wrapper's Initialize from its first step to its last.
extern CCriticalSection g_jobInitLock;

class CJobWrapper : public CEngineWrapperCore {
 public:
  CJobWrapper();
  ~CJobWrapper() override;

  int32_t Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) override;

  static int32_t OutputCallbackEntry(const char* a_pText, int32_t a_Length, void* a_pUserdata, int32_t a_Error);
  int32_t OutputCallback(const char* a_pText, int32_t a_Length, int32_t a_Error);

 protected:
  bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                  int32_t* a_pResult) override;
  bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                  int32_t* a_pResult) override;
  bool BeforeLoad() override;
  void AfterBind() override;
  void TraceEngineRead(const char* a_pName, const void* a_pBuffer, PropertyType a_Type, int32_t a_Length,
                       int32_t a_Result) override;
  void TraceEngineWrite(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) override;

 private:
  // The XML libraries, kept for the life of the process.
  platform::LibraryHandle m_XercesModule = nullptr;
  platform::LibraryHandle m_XalanModule = nullptr;
  CDeviceDataNames m_DeviceData{"CJobWrapper"};
};

// The function-table rows of the job wrapper, one engine thunk each:
// X(row, export, output slot of the row, export writes a word there).
#define JOB_FUNCTION_ROWS(X)                                      \
  X(CWRJobExecute, ZubJobExecute, 0, false)                       \
  X(CWRJobGetError, ZubJobGetLastError, 1, true)                  \
  X(CWRJobGetErrorText, ZubJobGetLastErrorText, 1, false)         \
  X(CWRJobGetVersion, ZubJobGetVersion, 1, true)                  \
  X(CWRJobGetVersionText, ZubJobGetVersionText, 1, false)         \
  X(CWRJobGetProperty, ZubJobGetProperty, 1, false)               \
  X(CWRJobSetProperty, ZubJobSetProperty, 1, false)               \
  X(CWRJobJobGetProperty, ZubJobJobGetProperty, 3, false)         \
  X(CWRJobJobSetProperty, ZubJobJobSetProperty, 2, false)         \
  X(CWRJobJobCreate, ZubJobJobCreate, 1, false)                   \
  X(CWRJobJobFree, ZubJobJobFree, 1, false)                       \
  X(CWRJobJobGetError, ZubJobJobGetError, 2, true)                \
  X(CWRJobJobGetErrorText, ZubJobJobGetErrorText, 2, false)       \
  X(CWRJobJobExecute, ZubJobJobExecute, 0, false)

namespace job_functions {
JOB_FUNCTION_ROWS(KELVU_DECLARE_ENGINE_ROW)
}  // namespace job_functions
