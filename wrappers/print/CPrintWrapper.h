// The wrapper of the print engine "zubprt32.dll" (module "print") for the job
// idents "format" and "mail": forms formatted, loaded, saved, printed and
// mailed, the print and setup dialogs, and six callbacks to the client.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/core/SharedSpecialNames.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/print/PrintEngineExports.h"

class CPrintWrapper : public CEngineWrapperCore {
 public:
  CPrintWrapper();
  ~CPrintWrapper() override;

  // Off: property reads and writes and named functions use the engine's
  // handle-less exports (the view wrapper's choice); the engine job stays.
  void SetJobInterface(bool a_On);

  // The static entries the engine holds, and the members they relay to.
  static int32_t PageCallbackEntry(const print_engine::StartPageObject* a_pPage,
                                   const print_engine::PageKeyValueList* a_pList, void* a_pUserdata);
  static int32_t ViewCallbackEntry(const print_engine::StartPageObject* a_pPage, void* a_pUserdata);
  static int32_t FieldAnalyzeCallbackEntry(int32_t a_FieldId, const char* a_pFieldData, void* a_pUserdata);
  static int32_t RecControlCallbackEntry(void* a_pUserdata, int32_t a_FieldId, char* a_pFieldData,
                                         int32_t* a_pLength);
  static int32_t SignCallbackEntry(void* a_pUserdata, const char* a_pSignData, int32_t* a_pLength,
                                   int32_t* a_pSignIndex);
  static int32_t SignInfoCallbackEntry(void* a_pUserdata, const print_engine::SignInfoRecord* a_pInfo);

  int32_t PageCallback(const print_engine::StartPageObject* a_pPage, const print_engine::PageKeyValueList* a_pList);
  int32_t ViewCallback(const print_engine::StartPageObject* a_pPage);
  int32_t FieldAnalyzeCallback(int32_t a_FieldId, const char* a_pFieldData);
  int32_t RecControlCallback(int32_t a_FieldId, char* a_pFieldData, int32_t* a_pLength);
  int32_t SignCallback(const char* a_pSignData, int32_t* a_pLength, int32_t* a_pSignIndex);
  int32_t SignInfoCallback(const print_engine::SignInfoRecord* a_pInfo);

 protected:
  bool GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                  int32_t* a_pResult) override;
  bool SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                  int32_t* a_pResult) override;
  void AfterBind() override;

 private:
  CDeviceDataNames m_DeviceData{"CPrintWrapper"};
};

// The relay of the page and view callbacks, whose page records the print
// engine and the engines built on it send: "+<member>(Userdata=<userdata>,
// ...)" and 13 cells, 14 with the key/value list. No page record: 0 without
// the client.
int32_t RelayPageCallback(CEngineWrapperCore& a_Wrapper, const char* a_pMember, const char* a_pCallbackName,
                          const char* a_pUserdata, const print_engine::StartPageObject* a_pPage,
                          const print_engine::PageKeyValueList* a_pList, bool a_WithList);

// The function-table rows of the print wrapper, one engine thunk each:
// X(row, export, output slot of the row, export writes a word there).
#define PRINT_FUNCTION_ROWS(X)                                      \
  X(CWRPrint, ZubPrPrint, 0, false)                                 \
  X(CWRPrintGetError, ZubPrGetLastError, 1, true)                   \
  X(CWRPrintGetErrorText, ZubPrGetLastErrorText, 1, false)          \
  X(CWRPrintGetProperty, ZubPrGetProperty, 1, false)                \
  X(CWRPrintGetVersion, ZubPrGetVersion, 1, true)                   \
  X(CWRPrintGetVersionText, ZubPrGetVersionText, 1, false)          \
  X(CWRPrintJob, ZubPrJobPrint, 0, false)                           \
  X(CWRPrintJobCreate, ZubPrJobCreate, 1, false)                    \
  X(CWRPrintJobFree, ZubPrJobFree, 1, false)                        \
  X(CWRPrintJobGetError, ZubPrJobGetError, 2, true)                 \
  X(CWRPrintJobGetErrorText, ZubPrJobGetErrorText, 2, false)        \
  X(CWRPrintJobGetProperty, ZubPrJobGetProperty, 3, false)          \
  X(CWRPrintJobSetProperty, ZubPrJobSetProperty, 3, false)          \
  X(CWRPrintJobLoad, ZubPrJobLoad, 0, false)                        \
  X(CWRPrintJobSave, ZubPrJobSave, 0, false)                        \
  X(CWRPrintLoad, ZubPrLoad, 0, false)                              \
  X(CWRPrintSave, ZubPrSave, 0, false)                              \
  X(CWRPrintSetProperty, ZubPrSetProperty, 1, false)                \
  X(CWRPrintShowPrintSetupDialog, ZubPrShowPrintSetupDialog, 1, true)       \
  X(CWRPrintJobShowPrintSetupDialog, ZubPrJobShowPrintSetupDialog, 2, true) \
  X(CWRPrintShowPageSetupDialog, ZubPrShowPageSetupDialog, 1, true)         \
  X(CWRPrintJobShowPageSetupDialog, ZubPrJobShowPageSetupDialog, 2, true)   \
  X(CWRPrintShowPrintDialog, ZubPrShowPrintDialog, 1, true)                 \
  X(CWRPrintJobShowPrintDialog, ZubPrJobShowPrintDialog, 2, true)           \
  X(CWRMail, ZubMailSend, 1, false)                                 \
  X(CWRMailJob, ZubPrJobMailSend, 0, false)

namespace print_functions {
PRINT_FUNCTION_ROWS(KELVU_DECLARE_ENGINE_ROW)

// Every row of the function table this wrapper serves (the mail error rows
// share the print rows' thunks), with the row's output slot.
extern const FunctionRow kRows[];
extern const int32_t kRowCount;
}  // namespace print_functions
