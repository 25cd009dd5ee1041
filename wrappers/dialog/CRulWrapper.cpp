#include "wrappers/dialog/CRulWrapper.h"

#include <cstring>
#include <string>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/dialog/CDialogWrapper.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/TraceText.h"
#include "wrappers/core/WrapperStub.h"

using namespace dialog_engine;

namespace {

EngineSlot g_rulSlots[kExportCount] = {
#define RUL_SLOT(slot, name, result, params) {#name, {nullptr}},
    ZUB_DIALOG_EXPORTS(RUL_SLOT)
#undef RUL_SLOT
};

const DialogCallbackEntry kCallbacks[] = {
    {"MessageBoxCallback", "ZubDlgMessageBoxCB", EntryAddress(&CRulWrapper::MessageBoxCallbackEntry)},
    {"TooltipCallback", "ZubDlgInfoTextCB", EntryAddress(&CRulWrapper::TooltipCallbackEntry)},
    {"SetControlPropCallback", "DGSetControlPropCB", EntryAddress(&CRulWrapper::SetControlPropCallbackEntry)},
    {"GetControlPropCallback", "DGGetControlPropCB", EntryAddress(&CRulWrapper::GetControlPropCallbackEntry)},
    {"DuplicateTableCallback", "DGDuplicateTableCB", EntryAddress(&CRulWrapper::DuplicateTableCallbackEntry)},
    {"DeleteTableCallback", "DGDeleteTableCB", EntryAddress(&CRulWrapper::DeleteTableCallbackEntry)},
    {nullptr, nullptr, nullptr},
};

const char* const kUserdataProperties[] = {
    "ZubDlgMessageBoxCBUserPtr", "ZubDlgInfoTextCBUserPtr",   "DGSetControlPropCBUserPtr",
    "DGGetControlPropCBUserPtr", "DGDuplicateTableCBUserPtr", "DGDeleteTableCBUserPtr",
    nullptr,
};

// The error rows are the dialog wrapper's: selected here, they read this
// wrapper's error, not the other's (which would be made for it).
const DialogOwnRow kOwnRows[] = {
    {dialog_functions::CWRDlgGetError, rul_functions::GetError},
    {dialog_functions::CWRDlgGetErrorText, rul_functions::GetErrorText},
    {nullptr, nullptr},
};

const DialogEngineDescription kRulDescription = {
    .className = "CRulWrapper",
    .slots = g_rulSlots,
    .slotCount = kExportCount,
    .callbacks = kCallbacks,
    .userdataProperties = kUserdataProperties,
    .duplicationButtonsOption = false,
    .ownRows = kOwnRows,
};

// The control reference of a control-name field and the low 16 bits of its index.
DlgControlRef Reference(const char* a_pName, int32_t a_Index) {
  return DlgControlRef{a_pName, 0, static_cast<uint16_t>(a_Index)};
}

// What the engine's reference says; none reads as no name, index 0.
DlgControlRef Read(const DlgControlRef* a_pControl) {
  DlgControlRef control{nullptr, 0, 0};
  if (a_pControl != nullptr) std::memcpy(&control, a_pControl, sizeof control);
  return control;
}

// A name list split in place at every ";" into `a_pEntries`, ended by none;
// false (the text unchanged) when it has more names than the entries hold.
bool SplitNames(char* a_pList, const char* (&a_pEntries)[CRulWrapper::kNameListEntries]) {
  int32_t count = 1;
  for (const char* c = a_pList; *c != '\0'; ++c) count += *c == ';' ? 1 : 0;
  if (count >= CRulWrapper::kNameListEntries) {
    LogError("CRulWrapper: a name list of %d names is refused; it holds at most %d", count,
             CRulWrapper::kNameListEntries - 1);
    return false;
  }
  int32_t entry = 0;
  a_pEntries[entry++] = a_pList;
  for (char* c = a_pList; *c != '\0'; ++c) {
    if (*c != ';') continue;
    *c = '\0';
    a_pEntries[entry++] = c + 1;
  }
  a_pEntries[entry] = nullptr;
  return true;
}

bool IsFlag(const char* a_pPropName) {
  return Is(a_pPropName, "Enable") || Is(a_pPropName, "ReadOnly") || Is(a_pPropName, "Visible");
}

}  // namespace

CRulWrapper::CRulWrapper() : CDialogEngineCore(kRulDescription) {}

CRulWrapper::~CRulWrapper() = default;

void CRulWrapper::CreateDialog() {
  int32_t handle = m_BrowserHandle;
  Call<kZubDlgCreateDialog>(&handle);
  m_BrowserHandle = handle;
}

bool CRulWrapper::GetOwn(const char* a_pName, void* a_pBuffer, int32_t, int32_t* a_pResult) {
  if (!Is(a_pName, "CallbackOnDynamicTableRowCount")) return false;
  std::memcpy(a_pBuffer, &m_RowCount, sizeof m_RowCount);
  *a_pResult = 1;
  return true;
}

bool CRulWrapper::SetOwn(const char* a_pName, const void* a_pValue, PropertyType a_Type, bool* a_pOutcome) {
  const char* text = a_Type == PROPERTY_STRING ? static_cast<const char*>(a_pValue) : nullptr;
  int32_t number = 0;
  const bool hasNumber = a_pValue != nullptr && (a_Type == PROPERTY_INT || a_Type == PROPERTY_LONG);
  if (hasNumber) std::memcpy(&number, a_pValue, sizeof number);

  if (Is(a_pName, "MultiCsv")) {
    if (hasNumber) m_MultiCsv = number;
    *a_pOutcome = Call<kZubDGSetProperty>(m_BrowserHandle, "DGMultiCSV", static_cast<const void*>(&m_MultiCsv)) == 0;
    return true;
  }
  const struct {
    const char* name;
    char* field;
    const char* engineName;
  } files[] = {{"RulFile", m_RulFile, "DGRulesFilename"},
               {"DataFile", m_DataFile, "DGDataFilename"},
               {"HtmlFile", m_HtmlFile, "DGFormFilename"},
               {"Workspace", m_Workspace, "DGWorkSpace"}};
  for (const auto& file : files) {
    if (!Is(a_pName, file.name)) continue;
    *a_pOutcome = true;
    if (text == nullptr) return true;
    StoreText(file.field, kTextSize, a_pName, text);
    *a_pOutcome = Call<kZubDGSetProperty>(m_BrowserHandle, file.engineName, static_cast<const void*>(file.field)) == 0;
    return true;
  }
  const struct {
    const char* name;
    char* field;
    int32_t size;
  } texts[] = {{"CallbackOnLeaveControl", m_LeaveControl, kControlNameSize},
               {"CallbackOnLeaveNextControl", m_LeaveNextControl, kControlNameSize},
               {"CallbackOnEnterControl", m_EnterControl, kControlNameSize},
               {"CallbackOnRightClickControl", m_RightClickControl, kControlNameSize},
               {"CallbackOnMouseOverControl", m_MouseOverControl, kControlNameSize},
               {"CallbackOnCopyControlNames", m_CopyControlNames, kNameListSize},
               {"CallbackOnDynamicTableRowCountControlNames", m_RowCountControlNames, kNameListSize}};
  for (const auto& field : texts) {
    if (!Is(a_pName, field.name)) continue;
    if (text != nullptr) StoreText(field.field, field.size, a_pName, text);
    *a_pOutcome = true;
    return true;
  }
  const struct {
    const char* name;
    int32_t* field;
  } numbers[] = {{"CallbackOnLeaveIndex", &m_LeaveIndex},
                 {"CallbackOnLeaveNextIndex", &m_LeaveNextIndex},
                 {"CallbackOnEnterIndex", &m_EnterIndex},
                 {"CallbackOnRightClickIndex", &m_RightClickIndex},
                 {"CallbackOnRightClickXPos", &m_RightClickXPos},
                 {"CallbackOnRightClickYPos", &m_RightClickYPos},
                 {"CallbackOnMouseOverIndex", &m_MouseOverIndex},
                 {"CallbackOnMouseOverXPos", &m_MouseOverXPos},
                 {"CallbackOnMouseOverYPos", &m_MouseOverYPos},
                 {"CallbackOnCopyCopy", &m_CopyCopy},
                 {"CallbackOnCopyInsert", &m_CopyInsert},
                 {"CallbackOnDynamicTableRowCountControlIndex", &m_RowCountControlIndex},
                 {"CallbackOnDynamicTableRowCount", &m_RowCount}};
  for (const auto& field : numbers) {
    if (!Is(a_pName, field.name)) continue;
    if (hasNumber) *field.field = number;
    *a_pOutcome = true;
    return true;
  }
  return false;
}

// --- Runs and events ---------------------------------------------------------

bool CRulWrapper::LoadData() {
  LogTrace("lade csv");
  // The engine answers non-zero when the data is loaded, as ZubDlgLoadForm does.
  return Call<kZubDlgLoadData>(m_BrowserHandle) != 0;
}

int32_t CRulWrapper::Execute() {
  if (m_Initialized == 0) return 0;
  int32_t result = 1;
  LogTrace("+CRulWrapper::Execute(a_Hwnd = ?)");
  m_LastError = 0;
  if (!EnsureDialog() || !LoadData() || Call<kZubDlgLoadForm>(m_BrowserHandle) == 0) result = 0;
  if (result == 0) FetchEngineError();
  LogTrace("-CRulWrapper::Execute a_Hwnd=%d, return=%d", m_Hwnd, result);
  return result;
}

int32_t CRulWrapper::Connect() {
  if (m_Initialized == 0) return 0;
  m_LastError = 0;
  const int32_t result = EnsureDialog() && LoadData() ? 1 : 0;
  if (result == 0) FetchEngineError();
  return result;
}

int32_t CRulWrapper::Run() {
  if (m_Initialized == 0) return 0;
  m_LastError = 0;
  if (m_BrowserHandle < 0) return 0;
  if (Call<kZubDlgLoadForm>(m_BrowserHandle) != 0) return 1;
  FetchEngineError();
  return 0;
}

int32_t CRulWrapper::OnLeave() {
  const DlgControlRef left = Reference(m_LeaveControl, m_LeaveIndex);
  const DlgControlRef next = Reference(m_LeaveNextControl, m_LeaveNextIndex);
  return Call<kZubDlgOnKillFocusControl>(m_BrowserHandle, &left, &next);
}

int32_t CRulWrapper::OnEnter() {
  const DlgControlRef control = Reference(m_EnterControl, m_EnterIndex);
  return Call<kZubDlgOnSetFocusControl>(m_BrowserHandle, &control);
}

int32_t CRulWrapper::OnChange() {
  const DlgControlRef control = Reference(m_LeaveControl, m_LeaveIndex);
  return Call<kZubDlgOnControl>(m_BrowserHandle, &control);
}

int32_t CRulWrapper::OnRightClick() {
  const DlgControlRef control = Reference(m_RightClickControl, m_RightClickIndex);
  return Call<kZubDlgOnRightClick>(m_BrowserHandle, m_RightClickXPos, m_RightClickYPos, 1, &control);
}

int32_t CRulWrapper::OnMouseOver() {
  const DlgControlRef control = Reference(m_MouseOverControl, m_MouseOverIndex);
  int32_t discarded = 0;
  return Call<kZubDlgOnControlHelp>(m_BrowserHandle, m_MouseOverXPos, m_MouseOverYPos, 1, &control, &discarded);
}

int32_t CRulWrapper::OnTable() {
  const char* names[kNameListEntries];
  if (!SplitNames(m_CopyControlNames, names)) return 0;
  return Call<kZubDlgOnCopyControls>(m_BrowserHandle, static_cast<const char* const*>(names),
                                     static_cast<uint16_t>(m_CopyCopy), m_CopyInsert);
}

int32_t CRulWrapper::OnDynamicTableRowCount() {
  const char* names[kNameListEntries];
  if (!SplitNames(m_RowCountControlNames, names)) return 0;
  return Call<kZubDlgOnDynamicTableRowCount>(m_BrowserHandle, static_cast<const char* const*>(names),
                                             m_RowCountControlIndex, &m_RowCount);
}

// --- Callbacks -------------------------------------------------------------

int32_t CRulWrapper::DeleteTableCallbackEntry(void* a_pUser, const DlgControlRef* a_pControl, int32_t a_Quiet) {
  return RelayEntry<CRulWrapper>(a_pUser, [&](CRulWrapper& w) { return w.DeleteTableCallback(a_pControl, a_Quiet); });
}

int32_t CRulWrapper::DuplicateTableCallbackEntry(void* a_pUser, const DlgControlRef* a_pControl, int32_t a_Quiet) {
  return RelayEntry<CRulWrapper>(a_pUser,
                                 [&](CRulWrapper& w) { return w.DuplicateTableCallback(a_pControl, a_Quiet); });
}

int32_t CRulWrapper::GetControlPropCallbackEntry(void* a_pUser, const DlgControlRef* a_pControl,
                                                 const char* a_pPropName, void* a_pResult, int32_t a_BufferLength) {
  return RelayEntry<CRulWrapper>(a_pUser, [&](CRulWrapper& w) {
    return w.GetControlPropCallback(a_pControl, a_pPropName, a_pResult, a_BufferLength);
  });
}

int32_t CRulWrapper::SetControlPropCallbackEntry(void* a_pUser, const DlgControlRef* a_pControl,
                                                 const char* a_pPropName, const void* a_pValue) {
  return RelayEntry<CRulWrapper>(
      a_pUser, [&](CRulWrapper& w) { return w.SetControlPropCallback(a_pControl, a_pPropName, a_pValue); });
}

int32_t CRulWrapper::TooltipCallbackEntry(void* a_pUser, int32_t a_X, int32_t a_Y, const DlgControlRef* a_pControl,
                                          const char* a_pText) {
  return RelayEntry<CRulWrapper>(a_pUser,
                                 [&](CRulWrapper& w) { return w.TooltipCallback(a_X, a_Y, a_pControl, a_pText); });
}

int32_t CRulWrapper::MessageBoxCallbackEntry(void* a_pUser, const char* a_pText, const char* a_pCaption,
                                             int32_t a_Type) {
  return RelayEntry<CRulWrapper>(a_pUser,
                                 [&](CRulWrapper& w) { return w.MessageBoxCallback(a_pText, a_pCaption, a_Type); });
}

int32_t CRulWrapper::RelayTableChange(const char* a_pMember, const char* a_pCallbackName,
                                      const DlgControlRef* a_pControl, int32_t a_Quiet) {
  if (m_Initialized == 0) return 0;
  const DlgControlRef control = Read(a_pControl);
  const int32_t quiet = a_Quiet != 0 ? 1 : 0;
  LogTrace("+%s(Userdata=%d, Control=%s, Index=%d, Quiet=%d)", a_pMember, m_CallbackUserdata, OrNull(control.name),
           control.index, a_Quiet);
  return Relay(
      a_pMember, a_pCallbackName, 7,
      [&](CArgument* a_pCells) {
        a_pCells[4].SetString(control.name);
        a_pCells[5].SetLong(control.index);
        a_pCells[6].SetLong(quiet);
      },
      [](const CArgument*) {});
}

int32_t CRulWrapper::DeleteTableCallback(const DlgControlRef* a_pControl, int32_t a_Quiet) {
  return RelayTableChange("CRulWrapper::DeleteTableCallback", "RulOnDeleteTable", a_pControl, a_Quiet);
}

int32_t CRulWrapper::DuplicateTableCallback(const DlgControlRef* a_pControl, int32_t a_Quiet) {
  return RelayTableChange("CRulWrapper::DuplicateTableCallback", "RulOnDuplicateTable", a_pControl, a_Quiet);
}

int32_t CRulWrapper::GetControlPropCallback(const DlgControlRef* a_pControl, const char* a_pPropName,
                                            void* a_pResult, int32_t a_BufferLength) {
  if (m_Initialized == 0) return 0;
  const DlgControlRef control = Read(a_pControl);
  LogTrace("+CRulWrapper::GetControlPropCallback(Userdata=%d, Control=%s, Index=%d, PropName=%s Bufferlen=%d)",
           m_CallbackUserdata, OrNull(control.name), control.index, OrNull(a_pPropName), a_BufferLength);
  auto fill = [&](CArgument* a_pCells) {
    a_pCells[4].SetString(control.name);
    a_pCells[5].SetLong(control.index);
    a_pCells[6].SetString(a_pPropName);
    a_pCells[7].SetNull();
  };
  auto copyBack = [&](const CArgument* a_pCells) {
    const CArgument& answer = a_pCells[7];
    const int64_t have = answer.data != nullptr ? answer.length : 0;
    if (a_pResult == nullptr || a_BufferLength <= 0) return;
    char* result = static_cast<char*>(a_pResult);
    if (Is(a_pPropName, "Value")) {
      if (have < a_BufferLength) {
        if (have > 0) std::memcpy(result, answer.data, static_cast<size_t>(have));
        result[have] = '\0';
      } else {
        std::memcpy(result, answer.data, static_cast<size_t>(a_BufferLength));
      }
    } else if (IsFlag(a_pPropName)) {
      // A 4-byte answer into a 32-bit value: nothing of a shorter cell or area.
      if (have >= 4 && a_BufferLength >= 4) {
        std::memcpy(result, answer.data, 4);
      } else {
        LogError("CRulWrapper::GetControlPropCallback(%s): an answer of %lld bytes into %d is not copied",
                 a_pPropName, static_cast<long long>(have), a_BufferLength);
      }
    }
  };
  return Relay("CRulWrapper::GetControlPropCallback", "RulOnGetControlProp", 8, fill, copyBack);
}

int32_t CRulWrapper::SetControlPropCallback(const DlgControlRef* a_pControl, const char* a_pPropName,
                                            const void* a_pValue) {
  if (m_Initialized == 0) return 0;
  const DlgControlRef control = Read(a_pControl);
  // The value is a text for "Value" and a number for the flags: it is shown so.
  const bool flag = IsFlag(a_pPropName);
  int32_t number = 0;
  if (flag && a_pValue != nullptr) std::memcpy(&number, a_pValue, sizeof number);
  const std::string shown = Is(a_pPropName, "Value") ? OrNull(static_cast<const char*>(a_pValue))
                            : flag                  ? std::to_string(number)
                                                    : "";
  LogTrace("+CRulWrapper::SetControlPropCallback(Userdata=%d, Control=%s, Index=%d, PropName=%s PropValue=%s)",
           m_CallbackUserdata, OrNull(control.name), control.index, OrNull(a_pPropName), shown.c_str());
  return Relay(
      "CRulWrapper::SetControlPropCallback", "RulOnSetControlProp", 8,
      [&](CArgument* a_pCells) {
        a_pCells[4].SetString(control.name);
        a_pCells[5].SetLong(control.index);
        a_pCells[6].SetString(a_pPropName);
        if (Is(a_pPropName, "Value")) {
          a_pCells[7].SetString(static_cast<const char*>(a_pValue));
        } else if (flag) {
          a_pCells[7].SetLong(number);
        }
      },
      [](const CArgument*) {});
}

int32_t CRulWrapper::TooltipCallback(int32_t a_X, int32_t a_Y, const DlgControlRef* a_pControl, const char* a_pText) {
  if (m_Initialized == 0) return 0;
  const DlgControlRef control = Read(a_pControl);
  LogTrace("+CRulWrapper::TooltipCallback(Userdata=%d, XPos=%d, YPos=%d, Controlname=%s, Index=%d, Text=%s)",
           m_CallbackUserdata, a_X, a_Y, OrNull(control.name), control.index, OrNull(a_pText));
  return Relay(
      "CRulWrapper::TooltipCallback", "RulOnToolTip", 9,
      [&](CArgument* a_pCells) {
        a_pCells[4].SetLong(a_X);
        a_pCells[5].SetLong(a_Y);
        a_pCells[6].SetString(control.name);
        a_pCells[7].SetLong(control.index);
        a_pCells[8].SetString(a_pText);
      },
      [](const CArgument*) {});
}

int32_t CRulWrapper::MessageBoxCallback(const char* a_pText, const char* a_pCaption, int32_t a_Type) {
  if (m_Initialized == 0) return 0;
  LogTrace("+CRulWrapper::MessageBoxCallback(Userdata=%d, Text=%s, Caption=%s Type=%d)", m_CallbackUserdata,
           OrNull(a_pText), OrNull(a_pCaption), a_Type);
  return Relay(
      "CRulWrapper::MessageBoxCallback", "RulOnMessageBox", 7,
      [&](CArgument* a_pCells) {
        // The one callback whose user data travels as a 4-byte int.
        a_pCells[2].SetInt(m_CallbackUserdata);
        a_pCells[4].SetString(a_pText);
        a_pCells[5].SetString(a_pCaption);
        a_pCells[6].SetLong(a_Type);
      },
      [](const CArgument*) {});
}

// --- Function-table rows -----------------------------------------------------

namespace rul_functions {
#define RUL_FUNCTION_DEFINE(row, member) \
  KELVU_DEFINE_WRAPPER_STUB(row, &CWrapper::GetRulWrapper, &CRulWrapper::member, 0)
RUL_FUNCTION_ROWS(RUL_FUNCTION_DEFINE)
#undef RUL_FUNCTION_DEFINE
KELVU_DEFINE_WRAPPER_STUB(GetError, &CWrapper::GetRulWrapper, &CRulWrapper::GetLastError, 2)
KELVU_DEFINE_WRAPPER_STUB(GetErrorText, &CWrapper::GetRulWrapper, &CRulWrapper::GetLastErrorText, 2)
}  // namespace rul_functions
