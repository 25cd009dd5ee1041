// The wrapper of the PDF engine "zubpdf32.dll" (module "pdf") for the job
// ident "pdf": PDF documents merged and joined, the engine's print dialog, and
// three callbacks to the client (page, view, abort-document). Every property
// read and write goes through the engine job.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/pdf/PdfEngineExports.h"

class CPdfWrapper : public CEngineWrapperCore {
 public:
  CPdfWrapper();
  ~CPdfWrapper() override;

  static int32_t PageCallbackEntry(const pdf_engine::StartPageObject* a_pPage,
                                   const pdf_engine::PageKeyValueList* a_pList, void* a_pUserdata);
  static int32_t ViewCallbackEntry(const pdf_engine::StartPageObject* a_pPage, void* a_pUserdata);
  static int32_t AbortDocCallbackEntry(const pdf_engine::AbortDocRecord* a_pInfo, void* a_pUserdata);

  int32_t PageCallback(const pdf_engine::StartPageObject* a_pPage, const pdf_engine::PageKeyValueList* a_pList);
  int32_t ViewCallback(const pdf_engine::StartPageObject* a_pPage);
  int32_t AbortDocCallback(const pdf_engine::AbortDocRecord* a_pInfo);

 protected:
  bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                  int32_t* a_pResult) override;
  bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                  int32_t* a_pResult) override;

 private:
  // "ParentCaption"/"ParentCoords": the window found goes to "ParentHwnd2" as
  // a decimal text.
  int32_t SetParentWindow(const char* a_pTrace, platform::WindowHandle (*a_pFind)(const char*), const void* a_pValue,
                          PropertyType a_Type);
};

// The function-table rows of the PDF wrapper, one engine thunk each:
// X(row, export, output slot of the row, export writes a word there).
#define PDF_FUNCTION_ROWS(X)                                        \
  X(CWRPdfGetError, ZubPdfGetLastError, 1, true)                    \
  X(CWRPdfGetErrorText, ZubPdfGetLastErrorText, 1, false)           \
  X(CWRPdfGetProperty, ZubPdfGetProperty, 1, false)                 \
  X(CWRPdfGetVersion, ZubPdfGetVersion, 1, true)                    \
  X(CWRPdfGetVersionText, ZubPdfGetVersionText, 1, false)           \
  X(CWRPdfSetProperty, ZubPdfSetProperty, 1, false)                 \
  X(CWRPdfJoin, ZubPdfJoin, 0, false)                               \
  X(CWRPdfMerge, ZubPdfMerge, 0, false)                             \
  X(CWRPdfJobCreate, ZubPdfJobCreate, 1, false)                     \
  X(CWRPdfJobFree, ZubPdfJobFree, 1, false)                         \
  X(CWRPdfJobGetError, ZubPdfJobGetError, 2, true)                  \
  X(CWRPdfJobGetErrorText, ZubPdfJobGetErrorText, 2, false)         \
  X(CWRPdfJobGetProperty, ZubPdfJobGetProperty, 3, false)           \
  X(CWRPdfJobSetProperty, ZubPdfJobSetProperty, 3, false)           \
  X(CWRPdfJobMerge, ZubPdfJobMerge, 0, false)                       \
  X(CWRPdfJobJoin, ZubPdfJobJoin, 0, false)                         \
  X(CWRPdfShowPrintDialog, ZubPdfShowPrintDialog, 1, true)          \
  X(CWRPdfJobShowPrintDialog, ZubPdfJobShowPrintDialog, 2, true)

namespace pdf_functions {
PDF_FUNCTION_ROWS(KELVU_DECLARE_ENGINE_ROW)
}  // namespace pdf_functions
