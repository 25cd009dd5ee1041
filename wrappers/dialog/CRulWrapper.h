// The wrapper of the rule-driven form dialog of "zubdialg.dll" for the job
// ident "rul": the client tells the engine what happened on a control through
// the event rows (after storing the control's name, index and position in the
// event properties), and the engine asks the client for control properties,
// table changes, tooltips and message boxes through six callbacks.
#pragma once

#include <cstdint>

#include "wrappers/dialog/CDialogEngineCore.h"

class CRulWrapper : public CDialogEngineCore {
 public:
  CRulWrapper();
  ~CRulWrapper() override;

  // Makes the dialog when needed, then loads data and form; 1 or 0.
  int32_t Execute();
  // The members of the function-table rows, each answering the engine's result.
  int32_t OnLeave();
  int32_t OnEnter();
  int32_t OnChange();
  int32_t OnTable();
  int32_t OnRightClick();
  int32_t OnMouseOver();
  int32_t OnDynamicTableRowCount();
  int32_t Run();
  int32_t Connect();

  static int32_t DeleteTableCallbackEntry(void* a_pUser, const dialog_engine::DlgControlRef* a_pControl,
                                          int32_t a_Quiet);
  static int32_t DuplicateTableCallbackEntry(void* a_pUser, const dialog_engine::DlgControlRef* a_pControl,
                                             int32_t a_Quiet);
  static int32_t GetControlPropCallbackEntry(void* a_pUser, const dialog_engine::DlgControlRef* a_pControl,
                                             const char* a_pPropName, void* a_pResult, int32_t a_BufferLength);
  static int32_t SetControlPropCallbackEntry(void* a_pUser, const dialog_engine::DlgControlRef* a_pControl,
                                             const char* a_pPropName, const void* a_pValue);
  static int32_t TooltipCallbackEntry(void* a_pUser, int32_t a_X, int32_t a_Y,
                                      const dialog_engine::DlgControlRef* a_pControl, const char* a_pText);
  static int32_t MessageBoxCallbackEntry(void* a_pUser, const char* a_pText, const char* a_pCaption, int32_t a_Type);

  int32_t DeleteTableCallback(const dialog_engine::DlgControlRef* a_pControl, int32_t a_Quiet);
  int32_t DuplicateTableCallback(const dialog_engine::DlgControlRef* a_pControl, int32_t a_Quiet);
  int32_t GetControlPropCallback(const dialog_engine::DlgControlRef* a_pControl, const char* a_pPropName,
                                 void* a_pResult, int32_t a_BufferLength);
  int32_t SetControlPropCallback(const dialog_engine::DlgControlRef* a_pControl, const char* a_pPropName,
                                 const void* a_pValue);
  int32_t TooltipCallback(int32_t a_X, int32_t a_Y, const dialog_engine::DlgControlRef* a_pControl,
                          const char* a_pText);
  int32_t MessageBoxCallback(const char* a_pText, const char* a_pCaption, int32_t a_Type);

  // A control name and its terminating zero; a name list and its zero.
  static constexpr int32_t kControlNameSize = 255;
  static constexpr int32_t kNameListSize = 65536;
  // The entries of a split name list, the ending none among them.
  static constexpr int32_t kNameListEntries = 255;

 protected:
  void CreateDialog() override;
  bool GetOwn(const char* a_pName, void* a_pBuffer, int32_t a_Length, int32_t* a_pResult) override;
  bool SetOwn(const char* a_pName, const void* a_pValue, PropertyType a_Type, bool* a_pOutcome) override;

 private:
  bool LoadData();
  int32_t RelayTableChange(const char* a_pMember, const char* a_pCallbackName,
                           const dialog_engine::DlgControlRef* a_pControl, int32_t a_Quiet);

  char m_LeaveControl[kControlNameSize] = {};
  int32_t m_LeaveIndex = 0;
  char m_LeaveNextControl[kControlNameSize] = {};
  int32_t m_LeaveNextIndex = 0;
  char m_EnterControl[kControlNameSize] = {};
  int32_t m_EnterIndex = 0;
  char m_RightClickControl[kControlNameSize] = {};
  int32_t m_RightClickIndex = 0;
  int32_t m_RightClickXPos = 0;
  int32_t m_RightClickYPos = 0;
  char m_MouseOverControl[kControlNameSize] = {};
  int32_t m_MouseOverIndex = 0;
  int32_t m_MouseOverXPos = 0;
  int32_t m_MouseOverYPos = 0;
  char m_CopyControlNames[kNameListSize] = {};
  int32_t m_CopyCopy = 0;
  int32_t m_CopyInsert = 0;
  char m_RowCountControlNames[kNameListSize] = {};
  int32_t m_RowCountControlIndex = 0;
  int32_t m_RowCount = 0;
};

// The function-table rows of the rule dialog wrapper: X(row, member).
#define RUL_FUNCTION_ROWS(X)                                              \
  X(CWRDlgCallbackOnLeaveExecute, OnLeave)                                \
  X(CWRDlgCallbackOnEnterExecute, OnEnter)                                \
  X(CWRDlgCallbackOnChangeExecute, OnChange)                              \
  X(CWRDlgCallbackOnTableExecute, OnTable)                                \
  X(CWRDlgCallbackOnRightClickExecute, OnRightClick)                      \
  X(CWRDlgCallbackOnMouseOverExecute, OnMouseOver)                        \
  X(CWRDlgCallbackOnDynamicTableRowCountExecute, OnDynamicTableRowCount)  \
  X(CWRDlgRunExecute, Run)                                                \
  X(CWRDlgConnectExecute, Connect)

namespace rul_functions {
#define RUL_FUNCTION_DECLARE(row, member) int32_t row(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);
RUL_FUNCTION_ROWS(RUL_FUNCTION_DECLARE)
#undef RUL_FUNCTION_DECLARE
// What the dialog wrapper's error rows run when the rule dialog selects them.
int32_t GetError(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);
int32_t GetErrorText(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);
}  // namespace rul_functions
