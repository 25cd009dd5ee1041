// The wrapper of the form dialog of "zubdialg.dll" for the job ident
// "dialog": an HTML form with a rule file and a data file, run modally or
// modelessly, reporting the user's work through eleven callbacks.
#pragma once

#include <cstdint>
#include <string>

#include "wrappers/dialog/CDialogEngineCore.h"

class CDialogWrapper : public CDialogEngineCore {
 public:
  CDialogWrapper();
  ~CDialogWrapper() override;

  // Row "CWRDlg": runs the dialog; 1 or 0.
  int32_t Execute();

  // The static entries the engine holds, and the members they relay to.
  static int32_t EnterCallbackEntry(void* a_pUser, const char* a_pControl, int32_t a_Index, const char* a_pValue,
                                    int32_t a_Direction);
  static int32_t LeaveCallbackEntry(void* a_pUser, const char* a_pControl, int32_t a_Index, const char* a_pValue,
                                    const char* a_pNextControl, int32_t a_NextIndex);
  static int32_t ValueCallbackEntry(void* a_pUser, const char* a_pControl, int32_t a_Index, const char* a_pValue);
  static int32_t TableCallbackEntry(void* a_pUser, const char* const* a_pControlNames, int32_t a_Index,
                                    int32_t a_Insert);
  static int32_t AfterTableCallbackEntry(void* a_pUser, const char* const* a_pControlNames, int32_t a_Index,
                                         int32_t a_Insert);
  static int32_t DefaultCallbackEntry(void* a_pUser);
  static int32_t InitCallbackEntry(void* a_pUser, const char* a_pFirst, const char* a_pSecond, int32_t a_Number,
                                   const char* a_pFourth);
  static int32_t TextboxPopupCallbackEntry(void* a_pUser, const char* a_pControl, const char** a_ppPopupEntries);
  static int32_t TextboxEntryCallbackEntry(void* a_pUser, const char* a_pControl, const char* a_pPopupEntry,
                                           const char** a_ppSelectedText);
  static int32_t AttributeChangeCallbackEntry(void* a_pUser, const char* a_pControl, int32_t a_Copy,
                                              const char* a_pValue, int32_t a_OldState, int32_t a_NewState);
  static void StopCallbackEntry(int16_t a_ReturnValue, const char* a_pControl, void* a_pUser);

  int32_t EnterCallback(const char* a_pControl, int32_t a_Index, const char* a_pValue, int32_t a_Direction);
  int32_t LeaveCallback(const char* a_pControl, int32_t a_Index, const char* a_pValue, const char* a_pNextControl,
                        int32_t a_NextIndex);
  int32_t ValueCallback(const char* a_pControl, int32_t a_Index, const char* a_pValue);
  int32_t TableCallback(const char* const* a_pControlNames, int32_t a_Index, int32_t a_Insert);
  int32_t AfterTableCallback(const char* const* a_pControlNames, int32_t a_Index, int32_t a_Insert);
  int32_t DefaultCallback();
  int32_t InitCallback(const char* a_pFirst, const char* a_pSecond, int32_t a_Number, const char* a_pFourth);
  int32_t TextboxPopupCallback(const char* a_pControl, const char** a_ppPopupEntries);
  int32_t TextboxEntryCallback(const char* a_pControl, const char* a_pPopupEntry, const char** a_ppSelectedText);
  int32_t AttributeChangeCallback(const char* a_pControl, int32_t a_Copy, const char* a_pValue, int32_t a_OldState,
                                  int32_t a_NewState);
  int32_t StopCallback(int16_t a_ReturnValue, const char* a_pControl);

 protected:
  void CreateDialog() override;
  bool SetOwn(const char* a_pName, const void* a_pValue, PropertyType a_Type, bool* a_pOutcome) override;

 private:
  bool LoadData();
  int32_t RelayTable(const char* a_pMember, const char* a_pCallbackName, const char* const* a_pControlNames,
                     int32_t a_Index, int32_t a_Insert);

  // The client's last answers, which the engine reads until the next one.
  std::string m_PopupEntries;
  std::string m_SelectedText;
};

// The function-table rows of the dialog wrapper, each a stub over a member.
namespace dialog_functions {
int32_t CWRDlgGetError(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);
int32_t CWRDlgGetErrorText(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);
int32_t CWRDlgGetVersion(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);
int32_t CWRDlg(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t a_4);
}  // namespace dialog_functions
