// The print engine "zubprt32.dll": its exports in the order the print wrapper
// binds them, and the records its callbacks pass.
//
// The list is the one description of the engine's interface: the wrapper
// makes its function slots and thunks from it, the stand-in engine declares its
// definitions from it, so a mismatch fails to compile.
#pragma once

#include <cstddef>
#include <cstdint>

// X(export, result, parameters)
#define ZUB_PRINT_EXPORTS(X)                                                                    \
  X(ZubPrPrint, int32_t, ())                                                                    \
  X(ZubPrLoad, int32_t, ())                                                                     \
  X(ZubPrSave, int32_t, ())                                                                     \
  X(ZubMailSend, int32_t, ())                                                                   \
  X(ZubPrShowPrintDialog, int32_t, (int32_t * a_pOut))                                          \
  X(ZubPrShowPrintSetupDialog, int32_t, (int32_t * a_pOut))                                     \
  X(ZubPrShowPageSetupDialog, int32_t, (int32_t * a_pOut))                                      \
  X(ZubPrSetProperty, int32_t, (const char* a_pName, const void* a_pValue))                     \
  X(ZubPrGetProperty, int32_t, (const char* a_pName, void* a_pBuffer, int32_t a_Length))        \
  X(ZubPrGetVersion, int32_t, (int32_t * a_pOut))                                               \
  X(ZubPrGetLastError, int32_t, (int32_t * a_pOut))                                             \
  X(ZubPrGetLastErrorText, int32_t, (char* a_pBuffer, int32_t a_Length))                        \
  X(ZubPrGetErrorText, int32_t, (int32_t a_Error, char* a_pBuffer, int32_t a_Length))           \
  X(ZubPrJobCreate, int32_t, (int32_t * a_pJob, int32_t a_Reserved))                            \
  X(ZubPrJobFree, int32_t, (int32_t * a_pJob))                                                  \
  X(ZubPrJobPrint, int32_t, (int32_t a_Job))                                                    \
  X(ZubPrJobLoad, int32_t, (int32_t a_Job))                                                     \
  X(ZubPrJobSave, int32_t, (int32_t a_Job))                                                     \
  X(ZubPrJobConvert, int32_t, (int32_t a_Job))                                                  \
  X(ZubPrJobMailSend, int32_t, (int32_t a_Job))                                                 \
  X(ZubPrJobGetProperty, int32_t, (int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Length)) \
  X(ZubPrJobSetProperty, int32_t, (int32_t a_Job, const char* a_pName, const void* a_pValue, int32_t a_Length)) \
  X(ZubPrJobGetError, int32_t, (int32_t a_Job, int32_t * a_pOut))                               \
  X(ZubPrJobGetErrorText, int32_t, (int32_t a_Job, char* a_pBuffer, int32_t a_Length))          \
  X(ZubPrGetVersionText, int32_t, (char* a_pBuffer, int32_t a_Length))                          \
  X(ZubPrJobShowPrintDialog, int32_t, (int32_t a_Job, int32_t * a_pOut))                        \
  X(ZubPrJobShowPrintSetupDialog, int32_t, (int32_t a_Job, int32_t * a_pOut))                   \
  X(ZubPrJobShowPageSetupDialog, int32_t, (int32_t a_Job, int32_t * a_pOut))

// X(entry property, user-data property): the engine properties that hold
// callback entries and their user data, in the order the wrapper examines
// them for "CallbackUserdata".
#define ZUB_PRINT_CALLBACK_PROPERTIES(X)                    \
  X("ViewCallback", "CallbackPointer")                      \
  X("FieldAnalyzeCallback", "FieldAnalyzeCallbackPointer") \
  X("FormularCallback", "FormularCallbackPointer")         \
  X("SignInfoCallback", "SignInfoCallbackPointer")         \
  X("SignCallback", "SignCallbackPointer")                 \
  X("PageCallback", "PageCallbackPointer")

namespace print_engine {

#define ZUB_PRINT_TYPE(name, result, params) using name##_t = result params;
ZUB_PRINT_EXPORTS(ZUB_PRINT_TYPE)
#undef ZUB_PRINT_TYPE

// Index of each export in the binding order.
enum Export : int32_t {
#define ZUB_PRINT_INDEX(name, result, params) k##name,
  ZUB_PRINT_EXPORTS(ZUB_PRINT_INDEX)
#undef ZUB_PRINT_INDEX
  kExportCount
};

// The engine's page record, packed: StateMultiDoc sits unaligned at 30.
struct __attribute__((packed)) StartPageObject {
  int32_t ActPageNr;
  int32_t unnamed1;
  int32_t unnamed2;
  int32_t PageCount;
  int32_t PrevPos;
  int32_t NextPos;
  int32_t StartPageMetaPos;
  int16_t unnamed3;
  int32_t StateMultiDoc;
};
static_assert(sizeof(StartPageObject) == 34);
static_assert(offsetof(StartPageObject, unnamed3) == 28 && offsetof(StartPageObject, StateMultiDoc) == 30);

// `pairs` holds 2 x count texts, key and value alternating.
struct PageKeyValueList {
  int32_t reserved;
  int32_t count;
  const char* const* pairs;
};
static_assert(offsetof(PageKeyValueList, count) == 4 && offsetof(PageKeyValueList, pairs) == 8);

struct SignInfoRecord {
  int32_t XPos;
  int32_t YPos;
  int32_t Width;
  int32_t Height;
  int32_t SignPageNumber;
  int32_t SignIndex;
};

// The callbacks the engine calls; each answers 0 or 1. The user data is what
// the engine was given under the callback's user-data property.
using PageCallback_t = int32_t(const StartPageObject* a_pPage, const PageKeyValueList* a_pList, void* a_pUserdata);
using ViewCallback_t = int32_t(const StartPageObject* a_pPage, void* a_pUserdata);
using FieldAnalyzeCallback_t = int32_t(int32_t a_FieldId, const char* a_pFieldData, void* a_pUserdata);
using RecControlCallback_t = int32_t(void* a_pUserdata, int32_t a_FieldId, char* a_pFieldData, int32_t* a_pLength);
using SignCallback_t = int32_t(void* a_pUserdata, const char* a_pSignData, int32_t* a_pLength, int32_t* a_pSignIndex);
using SignInfoCallback_t = int32_t(void* a_pUserdata, const SignInfoRecord* a_pInfo);

}  // namespace print_engine
