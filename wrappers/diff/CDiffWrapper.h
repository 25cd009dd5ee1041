// The wrapper of the document-comparison engine "zubdiff32.dll" (module
// "diff") for the job ident "diff": every property read and write goes to the
// engine job, the comparison runs through the function table. No callbacks.
#pragma once

#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/diff/DiffEngineExports.h"

class CDiffWrapper : public CEngineWrapperCore {
 public:
  CDiffWrapper();
  ~CDiffWrapper() override;
};

// X(row, export, output slot, export writes a word there)
#define DIFF_FUNCTION_ROWS(X)                                    \
  X(CWRDiffSetProperty, ZubDiffSetProperty, 1, false)            \
  X(CWRDiffGetProperty, ZubDiffGetProperty, 1, false)            \
  X(CWRDiffGetLastError, ZubDiffGetLastError, 1, true)           \
  X(CWRDiffLastErrorText, ZubDiffGetLastErrorText, 1, false)     \
  X(CWRDiffGetErrorText, ZubDiffGetErrorText, 2, false)          \
  X(CWRDiffGetVersion, ZubDiffGetVersion, 1, true)               \
  X(CWRDiffGetVersionText, ZubDiffGetVersionText, 1, false)      \
  X(CWRDiffCompare, ZubDiffCompare, 0, false)                    \
  X(CWRDiffJobCreate, ZubDiffJobCreate, 1, false)                \
  X(CWRDiffJobFree, ZubDiffJobFree, 1, false)                    \
  X(CWRDiffJobSetProperty, ZubDiffJobSetProperty, 3, false)      \
  X(CWRDiffJobGetProperty, ZubDiffJobGetProperty, 3, false)      \
  X(CWRDiffJobGetError, ZubDiffJobGetError, 2, true)             \
  X(CWRDiffJobGetErrorText, ZubDiffJobGetErrorText, 2, false)    \
  X(CWRDiffJobCompare, ZubDiffJobCompare, 0, false)

namespace diff_functions {
DIFF_FUNCTION_ROWS(KELVU_DECLARE_ENGINE_ROW)
extern const FunctionRow kRows[];
extern const int32_t kRowCount;
}  // namespace diff_functions
