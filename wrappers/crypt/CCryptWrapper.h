// The wrapper of the encryption engine "zubcry32.dll" (module "crypt") for the
// job ident "crypt": the engine job's properties set and read, the encryption
// run through the function table ("CWRCrypt", "CWRCryptJob"). No callbacks.
#pragma once

#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/crypt/CryptEngineExports.h"

class CCryptWrapper : public CEngineWrapperCore {
 public:
  CCryptWrapper();
  ~CCryptWrapper() override;
};

// X(row, export, output slot, export writes a word there)
#define CRYPT_FUNCTION_ROWS(X)                                  \
  X(CWRCrypt, ZubCrCrypt, 0, false)                             \
  X(CWRCryptGetError, ZubCrGetLastError, 1, true)               \
  X(CWRCryptGetErrorText, ZubCrGetLastErrorText, 1, false)      \
  X(CWRCryptGetVersion, ZubCrGetVersion, 1, true)               \
  X(CWRCryptGetVersionText, ZubCrGetVersionText, 1, false)      \
  X(CWRCryptGetProperty, ZubCrGetProperty, 1, false)            \
  X(CWRCryptSetProperty, ZubCrSetProperty, 1, false)            \
  X(CWRCryptJob, ZubCrJobCrypt, 0, false)                       \
  X(CWRCryptJobCreate, ZubCrJobCreate, 1, false)                \
  X(CWRCryptJobFree, ZubCrJobFree, 1, false)                    \
  X(CWRCryptJobGetError, ZubCrJobGetError, 2, true)             \
  X(CWRCryptJobGetErrorText, ZubCrJobGetErrorText, 2, false)    \
  X(CWRCryptJobGetProperty, ZubCrJobGetProperty, 3, false)      \
  X(CWRCryptJobSetProperty, ZubCrJobSetProperty, 3, false)

namespace crypt_functions {
CRYPT_FUNCTION_ROWS(KELVU_DECLARE_ENGINE_ROW)
extern const FunctionRow kRows[];
extern const int32_t kRowCount;
}  // namespace crypt_functions
