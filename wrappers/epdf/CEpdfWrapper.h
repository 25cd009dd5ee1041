// The wrapper of the e-PDF engine "zubepdf32.dll" (module "epdf") for the job
// ident "epdf": whether a PDF document is an e-PDF or encrypted, its e-PDF
// information and settings, its embedded files. Every property read and write
// goes to the engine job; the destructor frees the job through the function
// table. No callbacks.
#pragma once

#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/epdf/EpdfEngineExports.h"

class CEpdfWrapper : public CEngineWrapperCore {
 public:
  CEpdfWrapper();
  ~CEpdfWrapper() override;
};

// X(row, export, output slot, export writes a word there)
#define EPDF_FUNCTION_ROWS(X)                                         \
  X(CWREpdfGetError, ZubEpdfGetLastError, 1, true)                    \
  X(CWREpdfGetErrorText, ZubEpdfGetLastErrorText, 1, false)           \
  X(CWREpdfGetVersion, ZubEpdfGetVersion, 1, true)                    \
  X(CWREpdfGetVersionText, ZubEpdfGetVersionText, 1, false)           \
  X(CWREpdfGetProperty, ZubEpdfGetProperty, 1, false)                 \
  X(CWREpdfSetProperty, ZubEpdfSetProperty, 1, false)                 \
  X(CWREpdfGetEPdf, ZubEpdfGetEPdf, 0, false)                         \
  X(CWREpdfGetEPdfSettings, ZubEpdfGetEPdfSettings, 0, false)         \
  X(CWREpdfGetEPdfInfo, ZubEpdfGetEPdfInfo, 0, false)                 \
  X(CWREpdfIsEPdf, ZubEpdfIsEPdf, 0, false)                           \
  X(CWREpdfIsEncryptedPdf, ZubEpdfIsEncryptedPdf, 0, false)           \
  X(CWREpdfGetEmbeddedFile, ZubEpdfGetEmbeddedFile, 0, false)         \
  X(CWREpdfJobCreate, ZubEpdfJobCreate, 1, false)                     \
  X(CWREpdfJobFree, ZubEpdfJobFree, 1, false)                         \
  X(CWREpdfJobGetError, ZubEpdfJobGetError, 2, true)                  \
  X(CWREpdfJobGetErrorText, ZubEpdfJobGetErrorText, 2, false)         \
  X(CWREpdfJobGetProperty, ZubEpdfJobGetProperty, 3, false)           \
  X(CWREpdfJobSetProperty, ZubEpdfJobSetProperty, 3, false)           \
  X(CWREpdfJobGetEPdf, ZubEpdfJobGetEPdf, 0, false)                   \
  X(CWREpdfJobGetEPdfSettings, ZubEpdfJobGetEPdfSettings, 0, false)   \
  X(CWREpdfJobGetEPdfInfo, ZubEpdfJobGetEPdfInfo, 0, false)           \
  X(CWREpdfJobIsEncryptedPdf, ZubEpdfJobIsEncryptedPdf, 0, false)     \
  X(CWREpdfJobGetEmbeddedFile, ZubEpdfJobGetEmbeddedFile, 0, false)

namespace epdf_functions {
EPDF_FUNCTION_ROWS(KELVU_DECLARE_ENGINE_ROW)
// The job twin of "CWREpdfIsEPdf": the engine's export for it is bound by no
// one, so the row answers 0 without reaching the engine.
int32_t CWREpdfJobIsEPdf(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);
extern const FunctionRow kRows[];
extern const int32_t kRowCount;
}  // namespace epdf_functions
