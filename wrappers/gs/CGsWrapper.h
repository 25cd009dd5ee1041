// The wrapper of the engine "zubgs32.dll" (module "gs") for the job ident
// "gs": engine properties set and read through the engine job, the engine run
// through the function table ("CWRGsExecute", "CWRGsJobExecute"). No callbacks.
#pragma once

#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/gs/GsEngineExports.h"

class CGsWrapper : public CEngineWrapperCore {
 public:
  CGsWrapper();
  ~CGsWrapper() override;
};

// X(row, export, output slot, export writes a word there)
#define GS_FUNCTION_ROWS(X)                               \
  X(CWRGsGetError, ZubGsGetLastError, 1, true)            \
  X(CWRGsGetErrorText, ZubGsGetLastErrorText, 1, false)   \
  X(CWRGsGetProperty, ZubGsGetProperty, 1, false)         \
  X(CWRGsGetVersion, ZubGsGetVersion, 1, true)            \
  X(CWRGsGetVersionText, ZubGsGetVersionText, 1, false)   \
  X(CWRGsSetProperty, ZubGsSetProperty, 1, false)         \
  X(CWRGsExecute, ZubGsExecute, 1, false)                 \
  X(CWRGsJobCreate, ZubGsJobCreate, 1, false)             \
  X(CWRGsJobFree, ZubGsJobFree, 1, false)                 \
  X(CWRGsJobGetError, ZubGsJobGetError, 2, true)          \
  X(CWRGsJobGetErrorText, ZubGsJobGetErrorText, 2, false) \
  X(CWRGsJobGetProperty, ZubGsJobGetProperty, 3, false)   \
  X(CWRGsJobSetProperty, ZubGsJobSetProperty, 3, false)   \
  X(CWRGsJobExecute, ZubGsJobExecute, 0, false)

namespace gs_functions {
GS_FUNCTION_ROWS(KELVU_DECLARE_ENGINE_ROW)
extern const FunctionRow kRows[];
extern const int32_t kRowCount;
}  // namespace gs_functions
