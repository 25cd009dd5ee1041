#include "wrappers/dialog/CDialogWrapper.h"

#include <cstring>
#include <string>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/TraceText.h"
#include "wrappers/core/WrapperStub.h"

using namespace dialog_engine;

namespace {

EngineSlot g_dialogSlots[kBrowserExportCount] = {
#define DIALOG_SLOT(slot, name, result, params) {#name, {nullptr}},
    ZUB_DIALOG_BROWSER_EXPORTS(DIALOG_SLOT)
#undef DIALOG_SLOT
};

const DialogCallbackEntry kCallbacks[] = {
    {"EnterCallback", "DGOnEnterCB", EntryAddress(&CDialogWrapper::EnterCallbackEntry)},
    {"LeaveCallback", "DGOnLeaveCB", EntryAddress(&CDialogWrapper::LeaveCallbackEntry)},
    {"ValueCallback", "DGOnValueCB", EntryAddress(&CDialogWrapper::ValueCallbackEntry)},
    {"TableCallback", "DGOnTableCB", EntryAddress(&CDialogWrapper::TableCallbackEntry)},
    {"AfterTableCallback", "DGAfterOnTableCB", EntryAddress(&CDialogWrapper::AfterTableCallbackEntry)},
    {"DefaultCallback", "DGOnDefaultCB", EntryAddress(&CDialogWrapper::DefaultCallbackEntry)},
    {"InitCallback", "DGOnInitCB", EntryAddress(&CDialogWrapper::InitCallbackEntry)},
    {"TextboxPopupCallback", "DGOnTextboxPopupCB", EntryAddress(&CDialogWrapper::TextboxPopupCallbackEntry)},
    {"TextboxEntryCallback", "DGOnTextboxEntryCB", EntryAddress(&CDialogWrapper::TextboxEntryCallbackEntry)},
    {"AttributeChangeCallback", "DGOnAttributeChangeCB", EntryAddress(&CDialogWrapper::AttributeChangeCallbackEntry)},
    {nullptr, nullptr, nullptr},
};

const char* const kUserdataProperties[] = {
    "DGOnEnterCBUserPtr",        "DGOnLeaveCBUserPtr",        "DGOnValueCBUserPtr",         "DGOnInitCBUserPtr",
    "DGOnDefaultCBUserPtr",      "DGOnTableCBUserPtr",        "DGAfterOnTableCBUserPtr",    "DGOnTextboxEntryCBUserPtr",
    "DGOnTextboxPopupCBUserPtr", "DGOnAttributeChangeCBUserPtr", nullptr,
};

const DialogEngineDescription kDialogDescription = {
    .className = "CDialogWrapper",
    .slots = g_dialogSlots,
    .slotCount = kBrowserExportCount,
    .callbacks = kCallbacks,
    .userdataProperties = kUserdataProperties,
};

// The enter and leave callbacks also have properties of their own.
struct OwnCallback {
  const char* name;
  const char* engineName;
  const char* userdataName;
  const void* entry;
};
const OwnCallback kOwnCallbacks[] = {
    {"EnterCallback", "DGOnEnterCB", "DGOnEnterCBUserPtr", EntryAddress(&CDialogWrapper::EnterCallbackEntry)},
    {"LeaveCallback", "DGOnLeaveCB", "DGOnLeaveCBUserPtr", EntryAddress(&CDialogWrapper::LeaveCallbackEntry)},
};

// The names of a list that ends at none or an empty name, joined by ";".
std::string Joined(const char* const* a_pNames) {
  std::string joined;
  for (const char* const* name = a_pNames; name != nullptr && *name != nullptr && **name != '\0'; ++name) {
    if (name != a_pNames) joined += ';';
    joined += *name;
  }
  return joined;
}

std::string CellText(const CArgument& a_Cell) {
  return a_Cell.data != nullptr ? std::string(reinterpret_cast<const char*>(a_Cell.data), a_Cell.length) : "";
}

}  // namespace

CDialogWrapper::CDialogWrapper() : CDialogEngineCore(kDialogDescription) {}

CDialogWrapper::~CDialogWrapper() = default;

void CDialogWrapper::CreateDialog() {
  if (Bound(kZubNewBrowser)) m_BrowserHandle = Call<kZubNewBrowser>();
}

bool CDialogWrapper::SetOwn(const char* a_pName, const void* a_pValue, PropertyType a_Type, bool* a_pOutcome) {
  for (const OwnCallback& own : kOwnCallbacks) {
    if (Is(a_pName, own.name)) {
      *a_pOutcome = a_pValue != nullptr && Call<kZubDGSetProperty>(m_BrowserHandle, own.engineName, own.entry) != 0;
      return true;
    }
    if (a_pName != nullptr && std::strncmp(a_pName, own.name, std::strlen(own.name)) == 0 &&
        std::strcmp(a_pName + std::strlen(own.name), "Userdata") == 0) {
      int32_t number = 0;
      if (a_pValue != nullptr && (a_Type == PROPERTY_INT || a_Type == PROPERTY_LONG)) {
        std::memcpy(&number, a_pValue, sizeof number);
      }
      *a_pOutcome = number != 0 &&
                    Call<kZubDGSetProperty>(m_BrowserHandle, own.userdataName, static_cast<const void*>(Userdata())) != 0;
      return true;
    }
  }
  return false;
}

bool CDialogWrapper::LoadData() {
  LogTrace("lade csv");
  return Bound(kZubLoadCSV) && Call<kZubLoadCSV>(m_BrowserHandle, m_DataFile, m_MultiCsv, m_CodePage) == 0;
}

int32_t CDialogWrapper::Execute() {
  if (m_Initialized == 0) return 0;
  int32_t result = 1;
  LogTrace("+CDialogWrapper::Execute(a_Hwnd = ?)");
  m_LastError = 0;
  if (!EnsureDialog()) {
    result = 0;
  } else {
    LogTrace("setze Workspace");
    if (m_Workspace[0] != '\0' && Bound(kZubSetDGWorkSpace) && Call<kZubSetDGWorkSpace>(m_BrowserHandle, m_Workspace) != 0) {
      result = 0;
    }
    if (result == 0 || !Bound(kZubLoadHtml) ||
        Call<kZubLoadHtml>(m_BrowserHandle, m_Hwnd, m_HtmlFile, m_RulFile, m_Reserved, 0) != 0) {
      result = 0;
    } else if (m_DataFile[0] != '\0' && !LoadData()) {
      result = 0;
    } else {
      if (m_Xpos != 0 || m_Ypos != 0 || m_Width != 0 || m_Height != 0) {
        Call<kZubPosHTMLWindow>(m_BrowserHandle, m_Xpos, m_Ypos, m_Width, m_Height);
      }
      std::memset(m_PressedButton, 0, sizeof m_PressedButton);
      if (m_Modeless != 0) {
        LogTrace("DoModeless");
        const bool stop = m_StopCallbackActive != 0;
        Call<kZubDoModeless>(m_BrowserHandle, stop ? &CDialogWrapper::StopCallbackEntry : nullptr,
                             stop ? Userdata() : nullptr);
        LogTrace("Ende DoModeless");
      } else {
        LogTrace("DoModal");
        const int32_t r = Call<kZubDoModal>(m_BrowserHandle, m_PressedButton, kTextSize);
        // The engine need not end the button's text within the buffer.
        m_PressedButton[kTextSize - 1] = '\0';
        LogTrace("Ende DoModal");
        if (r < 0) {
          m_LastError = Call<kZubGetLastError>(m_BrowserHandle);
          if (m_LastError > 0) result = 0;
        }
        if (r <= 0 && result == 1) Call<kZubSaveCSV>(m_BrowserHandle, m_DataFile, m_CodePage);
        LogTrace("ZubDialogDoModal returns %d", r);
      }
    }
  }
  if (result == 0 && Bound(kZubGetLastError) && Bound(kZubGetDGErrorString)) FetchEngineError();
  LogTrace("-CDialogWrapper::Execute a_Hwnd=%d, return=%d", m_Hwnd, result);
  return result;
}

// --- Callbacks -------------------------------------------------------------

int32_t CDialogWrapper::EnterCallbackEntry(void* a_pUser, const char* a_pControl, int32_t a_Index,
                                           const char* a_pValue, int32_t a_Direction) {
  return RelayEntry<CDialogWrapper>(
      a_pUser, [&](CDialogWrapper& w) { return w.EnterCallback(a_pControl, a_Index, a_pValue, a_Direction); });
}

int32_t CDialogWrapper::LeaveCallbackEntry(void* a_pUser, const char* a_pControl, int32_t a_Index,
                                           const char* a_pValue, const char* a_pNextControl, int32_t a_NextIndex) {
  return RelayEntry<CDialogWrapper>(a_pUser, [&](CDialogWrapper& w) {
    return w.LeaveCallback(a_pControl, a_Index, a_pValue, a_pNextControl, a_NextIndex);
  });
}

int32_t CDialogWrapper::ValueCallbackEntry(void* a_pUser, const char* a_pControl, int32_t a_Index,
                                           const char* a_pValue) {
  return RelayEntry<CDialogWrapper>(a_pUser,
                                    [&](CDialogWrapper& w) { return w.ValueCallback(a_pControl, a_Index, a_pValue); });
}

int32_t CDialogWrapper::TableCallbackEntry(void* a_pUser, const char* const* a_pControlNames, int32_t a_Index,
                                           int32_t a_Insert) {
  return RelayEntry<CDialogWrapper>(
      a_pUser, [&](CDialogWrapper& w) { return w.TableCallback(a_pControlNames, a_Index, a_Insert); });
}

int32_t CDialogWrapper::AfterTableCallbackEntry(void* a_pUser, const char* const* a_pControlNames, int32_t a_Index,
                                                int32_t a_Insert) {
  return RelayEntry<CDialogWrapper>(
      a_pUser, [&](CDialogWrapper& w) { return w.AfterTableCallback(a_pControlNames, a_Index, a_Insert); });
}

int32_t CDialogWrapper::DefaultCallbackEntry(void* a_pUser) {
  return RelayEntry<CDialogWrapper>(a_pUser, [&](CDialogWrapper& w) { return w.DefaultCallback(); });
}

int32_t CDialogWrapper::InitCallbackEntry(void* a_pUser, const char* a_pFirst, const char* a_pSecond,
                                          int32_t a_Number, const char* a_pFourth) {
  return RelayEntry<CDialogWrapper>(
      a_pUser, [&](CDialogWrapper& w) { return w.InitCallback(a_pFirst, a_pSecond, a_Number, a_pFourth); });
}

int32_t CDialogWrapper::TextboxPopupCallbackEntry(void* a_pUser, const char* a_pControl,
                                                  const char** a_ppPopupEntries) {
  return RelayEntry<CDialogWrapper>(
      a_pUser, [&](CDialogWrapper& w) { return w.TextboxPopupCallback(a_pControl, a_ppPopupEntries); });
}

int32_t CDialogWrapper::TextboxEntryCallbackEntry(void* a_pUser, const char* a_pControl, const char* a_pPopupEntry,
                                                  const char** a_ppSelectedText) {
  return RelayEntry<CDialogWrapper>(
      a_pUser, [&](CDialogWrapper& w) { return w.TextboxEntryCallback(a_pControl, a_pPopupEntry, a_ppSelectedText); });
}

int32_t CDialogWrapper::AttributeChangeCallbackEntry(void* a_pUser, const char* a_pControl, int32_t a_Copy,
                                                     const char* a_pValue, int32_t a_OldState, int32_t a_NewState) {
  return RelayEntry<CDialogWrapper>(a_pUser, [&](CDialogWrapper& w) {
    return w.AttributeChangeCallback(a_pControl, a_Copy, a_pValue, a_OldState, a_NewState);
  });
}

void CDialogWrapper::StopCallbackEntry(int16_t a_ReturnValue, const char* a_pControl, void* a_pUser) {
  RelayEntry<CDialogWrapper>(a_pUser, [&](CDialogWrapper& w) { return w.StopCallback(a_ReturnValue, a_pControl); });
}

int32_t CDialogWrapper::EnterCallback(const char* a_pControl, int32_t a_Index, const char* a_pValue,
                                      int32_t a_Direction) {
  if (m_Initialized == 0) return 0;
  LogTrace("CDialogWrapper::EnterCallback(Userdata=%d, Control=%s[%d] \"%s\", Direction=%d)", m_CallbackUserdata,
           OrNull(a_pControl), a_Index, OrNull(a_pValue), a_Direction);
  return RelayQuietly("DlgOnEnter", 8, [&](CArgument* a_pCells) {
    a_pCells[4].SetString(a_pControl);
    a_pCells[5].SetLong(a_Index);
    a_pCells[6].SetString(a_pValue);
    a_pCells[7].SetLong(a_Direction);
  });
}

int32_t CDialogWrapper::LeaveCallback(const char* a_pControl, int32_t a_Index, const char* a_pValue,
                                      const char* a_pNextControl, int32_t a_NextIndex) {
  if (m_Initialized == 0) return 0;
  LogTrace("CDialogWrapper::LeaveCallback(Userdata=%d, Control=%s[%d] \"%s\", NextControl=%s[%d])",
           m_CallbackUserdata, OrNull(a_pControl), a_Index, OrNull(a_pValue), OrNull(a_pNextControl), a_NextIndex);
  return RelayQuietly("DlgOnLeave", 9, [&](CArgument* a_pCells) {
    a_pCells[4].SetString(a_pControl);
    a_pCells[5].SetLong(a_Index);
    a_pCells[6].SetString(a_pValue);
    a_pCells[7].SetString(a_pNextControl);
    a_pCells[8].SetLong(a_NextIndex);
  });
}

int32_t CDialogWrapper::ValueCallback(const char* a_pControl, int32_t a_Index, const char* a_pValue) {
  if (m_Initialized == 0) return 0;
  LogTrace("CDialogWrapper::ValueCallback(Userdata=%d, Control=%s[%d] \"%s\")", m_CallbackUserdata,
           OrNull(a_pControl), a_Index, OrNull(a_pValue));
  return RelayQuietly("DlgOnValue", 7, [&](CArgument* a_pCells) {
    a_pCells[4].SetString(a_pControl);
    a_pCells[5].SetLong(a_Index);
    a_pCells[6].SetString(a_pValue);
  });
}

int32_t CDialogWrapper::RelayTable(const char* a_pMember, const char* a_pCallbackName,
                                   const char* const* a_pControlNames, int32_t a_Index, int32_t a_Insert) {
  if (m_Initialized == 0) return 0;
  LogTrace("%s(Userdata=%d, ControlNames=%p, Index=%d, Insert=%d)", a_pMember, m_CallbackUserdata,
           static_cast<const void*>(a_pControlNames), a_Index, a_Insert);
  const std::string names = Joined(a_pControlNames);
  return RelayQuietly(a_pCallbackName, 7, [&](CArgument* a_pCells) {
    a_pCells[4].SetString(names.c_str());
    a_pCells[5].SetLong(a_Index);
    a_pCells[6].SetLong(a_Insert);
  });
}

int32_t CDialogWrapper::TableCallback(const char* const* a_pControlNames, int32_t a_Index, int32_t a_Insert) {
  return RelayTable("CDialogWrapper::TableCallback", "DlgOnTable", a_pControlNames, a_Index, a_Insert);
}

int32_t CDialogWrapper::AfterTableCallback(const char* const* a_pControlNames, int32_t a_Index, int32_t a_Insert) {
  return RelayTable("CDialogWrapper::AfterTableCallback", "DlgOnAfterTable", a_pControlNames, a_Index, a_Insert);
}

int32_t CDialogWrapper::DefaultCallback() {
  if (m_Initialized == 0) return 0;
  LogTrace("CDialogWrapper::DefaultCallback(Userdata=%d)", m_CallbackUserdata);
  return RelayQuietly("DlgOnDefault", 4, [](CArgument*) {});
}

int32_t CDialogWrapper::InitCallback(const char* a_pFirst, const char* a_pSecond, int32_t a_Number,
                                     const char* a_pFourth) {
  if (m_Initialized == 0) return 0;
  LogTrace("CDialogWrapper::InitCallback(Userdata=%d)", m_CallbackUserdata);
  return RelayQuietly("DlgOnInit", 8, [&](CArgument* a_pCells) {
    a_pCells[4].SetString(a_pFirst);
    a_pCells[5].SetString(a_pSecond);
    a_pCells[6].SetLong(a_Number);
    a_pCells[7].SetString(a_pFourth);
  });
}

int32_t CDialogWrapper::TextboxPopupCallback(const char* a_pControl, const char** a_ppPopupEntries) {
  if (m_Initialized == 0) return 0;
  LogTrace("+CDialogWrapper::TextboxPopupCallback(Userdata=%d, ControlName=%s, PopupEntries=%p)", m_CallbackUserdata,
           OrNull(a_pControl), static_cast<const void*>(a_ppPopupEntries));
  return Relay(
      "CDialogWrapper::TextboxPopupCallback", "DlgOnTextboxPopup", 6,
      [&](CArgument* a_pCells) { a_pCells[4].SetString(a_pControl); },
      [&](const CArgument* a_pCells) {
        m_PopupEntries = CellText(a_pCells[5]);
        if (a_ppPopupEntries != nullptr) *a_ppPopupEntries = m_PopupEntries.c_str();
      });
}

int32_t CDialogWrapper::TextboxEntryCallback(const char* a_pControl, const char* a_pPopupEntry,
                                             const char** a_ppSelectedText) {
  if (m_Initialized == 0) return 0;
  LogTrace("+CDialogWrapper::TextboxEntryCallback(Userdata=%d, ControlName=%s, PopupEntry=%s SelectedText=%p)",
           m_CallbackUserdata, OrNull(a_pControl), OrNull(a_pPopupEntry), static_cast<const void*>(a_ppSelectedText));
  return Relay(
      "CDialogWrapper::TextboxEntryCallback", "DlgOnTextboxEntry", 7,
      [&](CArgument* a_pCells) {
        a_pCells[4].SetString(a_pControl);
        a_pCells[5].SetString(a_pPopupEntry);
      },
      [&](const CArgument* a_pCells) {
        m_SelectedText = CellText(a_pCells[6]);
        if (a_ppSelectedText != nullptr) *a_ppSelectedText = m_SelectedText.c_str();
      });
}

int32_t CDialogWrapper::AttributeChangeCallback(const char* a_pControl, int32_t a_Copy, const char* a_pValue,
                                                int32_t a_OldState, int32_t a_NewState) {
  if (m_Initialized == 0) return 0;
  LogTrace(
      "+CDialogWrapper::AttributeChangeCallback(Userdata=%d, ControlName=%s, Copy=%d ControlValue=%s, OldState=%d "
      "NewState=%d)",
      m_CallbackUserdata, OrNull(a_pControl), a_Copy, OrNull(a_pValue), a_OldState, a_NewState);
  return Relay(
      "CDialogWrapper::AttributeChangeCallback", "DlgOnAttributeChange", 9,
      [&](CArgument* a_pCells) {
        a_pCells[4].SetString(a_pControl);
        a_pCells[5].SetLong(a_Copy);
        a_pCells[6].SetString(a_pValue);
        a_pCells[7].SetLong(a_OldState);
        a_pCells[8].SetLong(a_NewState);
      },
      [](const CArgument*) {});
}

int32_t CDialogWrapper::StopCallback(int16_t a_ReturnValue, const char* a_pControl) {
  if (m_Initialized == 0) return 0;
  const int32_t returnValue = a_ReturnValue;
  LogTrace("CDialogWrapper::StopCallback(Userdata=%d, Control=%s, Returnvalue=%d)", m_CallbackUserdata,
           OrNull(a_pControl), returnValue);
  RelayQuietly("DlgOnStop", 6, [&](CArgument* a_pCells) {
    a_pCells[4].SetString(a_pControl);
    a_pCells[5].SetLong(returnValue);
  });
  if (m_Modeless != 0 && m_BrowserHandle >= 0) Call<kZubRemoveData>(m_BrowserHandle);
  return 1;
}

// --- Function-table rows -----------------------------------------------------

namespace dialog_functions {

KELVU_DEFINE_WRAPPER_STUB(CWRDlgGetError, &CWrapper::GetDialogWrapper, &CDialogWrapper::GetLastError, 2)

KELVU_DEFINE_WRAPPER_STUB(CWRDlgGetErrorText, &CWrapper::GetDialogWrapper, &CDialogWrapper::GetLastErrorText, 2)

KELVU_DEFINE_WRAPPER_STUB(CWRDlgGetVersion, &CWrapper::GetDialogWrapper, &CDialogWrapper::GetDialogVersion, 2)

KELVU_DEFINE_WRAPPER_STUB(CWRDlg, &CWrapper::GetDialogWrapper, &CDialogWrapper::Execute, 0)

}  // namespace dialog_functions
