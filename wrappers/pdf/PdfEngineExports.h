// The PDF engine "zubpdf32.dll": its exports in the order the PDF wrapper
// binds them, and the records its callbacks pass (the page records are the
// print engine's).
#pragma once

#include <cstdint>

#include "wrappers/print/PrintEngineExports.h"

// X(export, result, parameters)
#define ZUB_PDF_EXPORTS(X)                                                                                        \
  X(ZubPdfMerge, int32_t, ())                                                                                     \
  X(ZubPdfJoin, int32_t, ())                                                                                      \
  X(ZubPdfShowPrintDialog, int32_t, (int32_t * a_pOut))                                                           \
  X(ZubPdfSetProperty, int32_t, (const char* a_pName, const void* a_pValue))                                      \
  X(ZubPdfGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Length))                         \
  X(ZubPdfGetVersion, int32_t, (int32_t * a_pOut))                                                                \
  X(ZubPdfGetLastError, int32_t, (int32_t * a_pOut))                                                              \
  X(ZubPdfGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                                         \
  X(ZubPdfGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Length))                            \
  X(ZubPdfJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Reserved))                                             \
  X(ZubPdfJobFree, int32_t, (int32_t * a_pJob))                                                                   \
  X(ZubPdfJobMerge, int32_t, (int32_t a_Job))                                                                     \
  X(ZubPdfJobJoin, int32_t, (int32_t a_Job))                                                                      \
  X(ZubPdfJobShowPrintDialog, int32_t, (int32_t a_Job, int32_t * a_pOut))                                         \
  X(ZubPdfJobGetProperty, int32_t, (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length))       \
  X(ZubPdfJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length))  \
  X(ZubPdfJobGetError, int32_t, (int32_t a_Job, int32_t * a_pOut))                                                \
  X(ZubPdfJobGetErrorText, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t a_Length))                           \
  X(ZubPdfGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))

// X(entry property, user-data property), in the order the wrapper examines
// them for "CallbackUserdata".
#define ZUB_PDF_CALLBACK_PROPERTIES(X)                \
  X("AbortDocCallback", "AbortDocCallbackPointer") \
  X("ViewCallback", "CallbackPointer")             \
  X("PageCallback", "PageCallbackPointer")

namespace pdf_engine {

#define ZUB_PDF_TYPE(name, result, params) using name##_t = result params;
ZUB_PDF_EXPORTS(ZUB_PDF_TYPE)
#undef ZUB_PDF_TYPE

enum Export : int32_t {
#define ZUB_PDF_INDEX(name, result, params) k##name,
  ZUB_PDF_EXPORTS(ZUB_PDF_INDEX)
#undef ZUB_PDF_INDEX
  kExportCount
};

using print_engine::PageKeyValueList;
using print_engine::StartPageObject;

struct AbortDocRecord {
  int32_t CurrentPage;
  int32_t PageCount;
};

using PageCallback_t = print_engine::PageCallback_t;
using ViewCallback_t = print_engine::ViewCallback_t;
using AbortDocCallback_t = int32_t(const AbortDocRecord* a_pInfo, void* a_pUserdata);

}  // namespace pdf_engine
