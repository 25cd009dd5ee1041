#include "wrappers/dialog/CDialogEngineCore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "transport/Log.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/RemoteCall.h"
#include "wrappers/core/TraceText.h"

using namespace dialog_engine;

namespace {

const char* const kPrefixes[] = {"CWRDlg", "CDG", nullptr};

const DialogOptionName kOptions[] = {
    {"MessageBox", "DGMessageBox"},
    {"RightClickHelp", "DGRightClickHelp"},
    {"ShowHiddenTags", "DGShowHiddenInputTags"},
    {"UseDuplicationButtons", "DGUseDuplicationButtons"},
    {"SetFilledControlsReadOnlyOnDefault", "DGSetFilledControlsReadOnlyOnDefault"},
    {"AllowEmptyRadios", "DGAllowEmptyRadios"},
    {"ResetDisabledValues", "DGResetDisabledValues"},
    {"ShowWarnings", "DGShowWarnings"},
    {"SetPlausiCheck", "DGSetPlausiCheck"},
    {"SetLookAndFeel", "DGSetLookAndFeel"},
    {"ToolTipSeconds", "DGToolTipSeconds"},
    {"TabEmptyControl", "DGTabEmptyControl"},
    {"FormatInts", "DGFormatInts"},
    {nullptr, nullptr},
};
constexpr char kDuplicationButtons[] = "UseDuplicationButtons";

const DialogOptionName kColours[] = {
    {"FocusColor", "DGFocusColor"},
    {"BackgroundColor", "DGBackgroundColor"},
    {"DisableColor", "DGDisableColor"},
    {"HtmlBackgroundColor", "DGHtmlBackgroundColor"},
    {"HtmlTableBackgroundColor", "DGHtmlTableBackgroundColor"},
    {"StatusBarBkColor", "DGStatusBarBkColor"},
    {"ReadOnlyColor", "DGReadOnlyColor"},
    {nullptr, nullptr},
};

// Options that are written as a decimal number but never read; the engine
// answers non-zero for success to kNonZeroSuccessOption alone, 0 to the rest.
const DialogOptionName kNumberOptions[] = {
    {"DialogWindowHwnd", "DGDialogWindowHwnd"},
    {"AdditionalValueEvents", "AdditionalValueEvents"},
    {nullptr, nullptr},
};
constexpr char kNonZeroSuccessOption[] = "AdditionalValueEvents";

// Options written as text unchanged.
const DialogOptionName kTextOptions[] = {
    {"SetKeyFunction", "DGSetKeyFunction"},
    {"HtmlTitle", "DGHtmlTitle"},
    {nullptr, nullptr},
};

constexpr int32_t kColourTable[16] = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF,
                                      0xFFFF00, 0xFF00FF, 0xC0C0C0, 0x808080, 0xFF9090, 0x90EE90,
                                      0xADD8EA, 0xE0FFFF, 0xFFFFE4, 0xFF90FF};

// The size the engine is told for an option read, and the area it reads into.
constexpr uint16_t kOptionReadSize = 4;
constexpr uint16_t kColourReadSize = 12;
constexpr size_t kOptionArea = 20;

const DialogOptionName* Find(const DialogOptionName* a_pTable, const char* a_pName) {
  for (const DialogOptionName* row = a_pTable; row->name != nullptr; ++row) {
    if (std::strcmp(row->name, a_pName) == 0) return row;
  }
  return nullptr;
}

void PutNumber(void* a_pBuffer, int32_t a_Value) { std::memcpy(a_pBuffer, &a_Value, sizeof a_Value); }

}  // namespace

int32_t ParseDialogColor(const char* a_pText) {
  if (a_pText == nullptr || std::strlen(a_pText) != 11) return -1;
  return (std::atoi(a_pText) << 16) + (std::atoi(a_pText + 4) << 8) + std::atoi(a_pText + 8);
}

CDialogEngineCore::CDialogEngineCore(const DialogEngineDescription& a_Description) : m_Description(a_Description) {
  CLiveWrappers::Add(Userdata());
}

CDialogEngineCore::~CDialogEngineCore() {
  CLiveWrappers::Remove(Userdata());
  const char* name = m_Description.className;
  LogTrace("+%s::~%s()", name, name);
  if (m_BrowserHandle >= 0) {
    LogTrace("remove data handle=%d", m_BrowserHandle);
    Call<kZubRemoveData>(m_BrowserHandle);
    LogTrace("remove browser handle=%d", m_BrowserHandle);
    Call<kZubRemoveBrowser>(m_BrowserHandle);
  }
  LogTrace("deleting members");
  LogTrace("-%s::~%s()", name, name);
}

bool CDialogEngineCore::Bound(int32_t a_Index) const {
  return a_Index >= 0 && a_Index < m_Description.slotCount &&
         m_Description.slots[a_Index].address.load(std::memory_order_acquire) != nullptr;
}

int32_t CDialogEngineCore::HandleForTrace() const { return m_pWrapper != nullptr ? m_pWrapper->GetHandle() : 0; }

int32_t CDialogEngineCore::Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) {
  if (m_Initialized == 1) return 1;
  const DialogEngineDescription& d = m_Description;
  LogTrace("+%s::Initialize()", d.className);
  m_pWrapper = a_pWrapper;
  platform::LibraryHandle module = nullptr;
  if (a_pWrapper == nullptr || !CWrapper::LoadModule("dlg", &module)) {
    LogTrace("can't load dll, wrapper still uninitialized");
  } else {
    LogTrace("#%s memset", d.className);
    m_Xpos = m_Ypos = m_Width = m_Height = 0;
    m_BrowserHandle = -1;
    m_ActionResult = 0;
    m_Hwnd = 0;
    m_LastError = 0;
    for (char* field : {m_HtmlFile, m_RulFile, m_DataFile, m_Workspace, m_CodePage, m_PressedButton}) {
      std::memset(field, 0, kTextSize);
    }
    std::memset(m_LastErrorText, 0, sizeof m_LastErrorText);
    std::snprintf(m_CodePage, kTextSize, "%s", "ansi");
    m_MultiCsv = 0;
    m_SaveCsv = 1;
    m_Modeless = 0;
    m_StopCallbackActive = 0;
    m_Reserved = a_Reserved;
    m_CallbackUserdata = 0;
    LogTrace("#%s LoadModule", d.className);
    // Stops at the first export the library lacks.
    m_Initialized = 1;
    for (int32_t i = 0; i < d.slotCount && m_Initialized == 1; ++i) {
      void* function = nullptr;
      if (CWrapper::LoadFunction("dlg", d.slots[i].name, &function) && function != nullptr) {
        d.slots[i].address.store(function, std::memory_order_release);
      } else {
        m_Initialized = 0;
      }
    }
    if (m_Initialized == 0) LogTrace("Dialog wrapper was not initialized");
  }
  LogTrace("-%s::Initialize()", d.className);
  return m_Initialized;
}

bool CDialogEngineCore::EnsureDialog() {
  if (m_BrowserHandle < 0) CreateDialog();
  return m_BrowserHandle >= 0;
}

void CDialogEngineCore::FetchEngineError() {
  m_LastError = Call<kZubGetLastError>(m_BrowserHandle);
  Call<kZubGetDGErrorString>(m_BrowserHandle, m_LastError, m_LastErrorText, kErrorTextSize);
  // The engine need not end its text within the buffer.
  m_LastErrorText[kErrorTextSize - 1] = '\0';
}

void CDialogEngineCore::SetOwnError(int32_t a_Code, const char* a_pText) {
  m_LastError = a_Code;
  std::snprintf(m_LastErrorText, sizeof m_LastErrorText, "%s", a_pText);
}

void CDialogEngineCore::StoreText(char* a_pField, int32_t a_Size, const char* a_pName, const char* a_pText) const {
  const size_t length = std::strlen(a_pText);
  if (length >= static_cast<size_t>(a_Size)) {
    LogError("%s::SetProperty(%s): a text of %zu characters is cut to %d", m_Description.className, a_pName, length,
             a_Size - 1);
  }
  const size_t kept = std::min(length, static_cast<size_t>(a_Size - 1));
  std::memcpy(a_pField, a_pText, kept);
  a_pField[kept] = '\0';
}

// --- Reads -------------------------------------------------------------------

int32_t CDialogEngineCore::GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength,
                                       PropertyType a_Type) {
  *a_ppBuffer = nullptr;
  if (m_Initialized == 0) return 0;
  a_pName = StripPrefixes(a_pName, kPrefixes);
  const int32_t size = std::max(*a_pLength, 0);
  void* buffer = ZeroedResultBuffer(size);
  if (a_pName == nullptr || *a_pName == '\0' || buffer == nullptr) {
    std::free(buffer);
    return 0;
  }
  int32_t result = 0;
  if (Is(a_pName, "CWRExecute")) {
    std::free(buffer);
    buffer = nullptr;
    if (m_pWrapper == nullptr || !m_pWrapper->HasCallFrame()) return 0;
    result = RemoteCallGet(*m_pWrapper, RemoteCallRules{true, nullptr}, &buffer, a_pLength);
  } else {
    EnsureDialog();
    if (size > 0) {
      if (!GetOwn(a_pName, buffer, size, &result)) result = GetOrdinary(a_pName, buffer, size);
      m_pWrapper->TraceGetProperty(a_pName, buffer, a_Type, size, result);
    }
  }
  if (result == 0) {
    LogTrace("%s::GetProperty failed", m_Description.className);
    std::free(buffer);
    buffer = nullptr;
  }
  *a_ppBuffer = buffer;
  return result;
}

bool CDialogEngineCore::GetOwn(const char*, void*, int32_t, int32_t*) { return false; }

const DialogOptionName* CDialogEngineCore::FindOption(const char* a_pName) const {
  if (!m_Description.duplicationButtonsOption && std::strcmp(a_pName, kDuplicationButtons) == 0) return nullptr;
  return Find(kOptions, a_pName);
}

int32_t CDialogEngineCore::GetOrdinary(const char* a_pName, void* a_pBuffer, int32_t a_Length) {
  const struct {
    const char* name;
    const int32_t* field;
  } numbers[] = {{"Hwnd", &m_Hwnd},         {"Xpos", &m_Xpos},       {"Ypos", &m_Ypos},
                 {"Width", &m_Width},       {"Height", &m_Height},   {"MultiCsv", &m_MultiCsv},
                 {"SaveCsv", &m_SaveCsv},   {"ActionResult", &m_ActionResult}};
  for (const auto& number : numbers) {
    if (std::strcmp(a_pName, number.name) != 0) continue;
    PutNumber(a_pBuffer, *number.field);
    return 1;
  }
  if (std::strcmp(a_pName, "PressedButton") == 0) {
    const size_t kept = std::min(strnlen(m_PressedButton, kTextSize - 1), static_cast<size_t>(a_Length - 1));
    std::memcpy(a_pBuffer, m_PressedButton, kept);
    static_cast<char*>(a_pBuffer)[kept] = '\0';
    return 1;
  }
  char area[kOptionArea] = {};
  if (const DialogOptionName* option = FindOption(a_pName)) {
    if (Call<kZubGetDGOption>(m_BrowserHandle, option->engineOption, area, kOptionReadSize) != 0) return 0;
    PutNumber(a_pBuffer, static_cast<int32_t>(std::strtol(area, nullptr, 10)));
    return 1;
  }
  if (const DialogOptionName* colour = Find(kColours, a_pName)) {
    if (Call<kZubGetDGOption>(m_BrowserHandle, colour->engineOption, area, kColourReadSize) != 0) return 0;
    area[kColourReadSize] = '\0';
    int32_t value = 0;
    if (std::strchr(area, ',') != nullptr) {
      value = ParseDialogColor(area);
    } else {
      const int index = std::atoi(area);
      if (index >= 0 && index < 16) value = kColourTable[index];
    }
    PutNumber(a_pBuffer, value);
    return 1;
  }
  // The engine is told the size as 16 bits: never more than the buffer holds.
  const uint16_t told = static_cast<uint16_t>(std::min(a_Length, 0xFFFF));
  return Call<kZubGetDGOption>(m_BrowserHandle, a_pName, static_cast<char*>(a_pBuffer), told) == 0 ? 1 : 0;
}

// --- Writes ------------------------------------------------------------------

int32_t CDialogEngineCore::SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                       int32_t a_Length) {
  if (m_Initialized == 0) return 0;
  a_pName = StripPrefixes(a_pName, kPrefixes);
  if (IsEmpty(a_pName)) return 0;
  if (Is(a_pName, "CWRExecute")) {
    if (m_pWrapper == nullptr || !m_pWrapper->HasCallFrame()) return 0;
    return RemoteCallSet(*m_pWrapper, RemoteCallRules{true, nullptr}, a_pValue, a_Type, a_Length);
  }
  if (Is(a_pName, "CWRFunction")) return SelectByName(a_pValue, a_Type);

  m_pWrapper->TraceSetProperty(a_pName, a_pValue, a_Type, a_Length);
  bool outcome = false;
  if (!EnsureDialog() || !Bound(kZubSetDGOption)) {
    SetOwnError(kDialogNoOption, kDialogNoOptionText);
  } else if (!SetOwn(a_pName, a_pValue, a_Type, &outcome) && !SetShared(a_pName, a_pValue, a_Type, &outcome)) {
    SetOwnError(kDialogInvalidProperty, kDialogInvalidPropertyText);
    outcome = false;
  }
  if (!outcome) LogTrace("%s::SetProperty failed", m_Description.className);
  return 1;
}

bool CDialogEngineCore::SetOwn(const char*, const void*, PropertyType, bool*) { return false; }

int32_t CDialogEngineCore::SelectByName(const void* a_pValue, PropertyType a_Type) {
  const char* name = TextValue(a_pValue, a_Type);
  if (name == nullptr || m_pWrapper == nullptr) return 0;
  if (!m_pWrapper->PushCallFrame() || m_pWrapper->SelectFunction(name) == 0) return 0;
  for (const DialogOwnRow* row = m_Description.ownRows; row != nullptr && row->row != nullptr; ++row) {
    if (m_pWrapper->ReplaceSelectedFunction(row->row, row->own)) break;
  }
  LogTrace("%s::SetProperty(Handle=%d,Property=\"%s\",Value=\"%s\")", m_Description.className, HandleForTrace(),
           "CWRFunction", name);
  return 1;
}

bool CDialogEngineCore::SetShared(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                  bool* a_pOutcome) {
  int32_t number = 0;
  const bool hasNumber = NumberValue(a_pValue, a_Type, &number);
  const char* text = TextValue(a_pValue, a_Type);
  int32_t* const numbers[] = {&m_Xpos, &m_Ypos, &m_Width, &m_Height, &m_Hwnd, &m_Modeless, &m_MultiCsv, &m_SaveCsv};
  const char* const numberNames[] = {"Xpos", "Ypos", "Width", "Height", "Hwnd", "Modeless", "MultiCsv", "SaveCsv"};
  for (size_t i = 0; i < std::size(numbers); ++i) {
    if (std::strcmp(a_pName, numberNames[i]) != 0) continue;
    if (hasNumber) *numbers[i] = number;
    *a_pOutcome = true;
    return true;
  }
  char* const texts[] = {m_RulFile, m_DataFile, m_HtmlFile, m_CodePage, m_Workspace};
  const char* const textNames[] = {"RulFile", "DataFile", "HtmlFile", "CodePage", "Workspace"};
  for (size_t i = 0; i < std::size(texts); ++i) {
    if (std::strcmp(a_pName, textNames[i]) != 0) continue;
    if (text != nullptr) StoreText(texts[i], kTextSize, a_pName, text);
    *a_pOutcome = true;
    return true;
  }

  const DialogOptionName* option = FindOption(a_pName);
  if (option == nullptr) option = Find(kNumberOptions, a_pName);
  const DialogOptionName* colour = Find(kColours, a_pName);
  if (option != nullptr || colour != nullptr) {
    *a_pOutcome = true;
    if (!hasNumber) return true;
    char value[24];
    if (colour != nullptr) {
      std::snprintf(value, sizeof value, "%03ld,%03ld,%03ld", static_cast<long>((number >> 16) & 0xFF),
                    static_cast<long>((number >> 8) & 0xFF), static_cast<long>(number & 0xFF));
    } else {
      std::snprintf(value, sizeof value, "%d", number);
    }
    const char* engineOption = option != nullptr ? option->engineOption : colour->engineOption;
    const int32_t answer = Call<kZubSetDGOption>(m_BrowserHandle, engineOption, value);
    *a_pOutcome = std::strcmp(engineOption, kNonZeroSuccessOption) == 0 ? answer != 0 : answer == 0;
    return true;
  }
  if (const DialogOptionName* textOption = Find(kTextOptions, a_pName)) {
    *a_pOutcome = text == nullptr || Call<kZubSetDGOption>(m_BrowserHandle, textOption->engineOption, text) == 0;
    return true;
  }
  if (std::strcmp(a_pName, "ExecuteAction") == 0) {
    if (text != nullptr) m_ActionResult = Call<kZubExecuteAction>(m_BrowserHandle, text);
    *a_pOutcome = true;
    return true;
  }
  if (std::strcmp(a_pName, "StopCallback") == 0) {
    if (hasNumber) m_StopCallbackActive = number;
    *a_pOutcome = a_pValue != nullptr;
    return true;
  }
  if (std::strcmp(a_pName, "StopCallbackUserdata") == 0) {
    *a_pOutcome = hasNumber && number != 0;
    return true;
  }
  if (std::strcmp(a_pName, "ActivateCallback") == 0 || std::strcmp(a_pName, "DeactivateCallback") == 0) {
    *a_pOutcome = a_pValue == nullptr || SwitchCallback(text, a_pName[0] == 'A');
    return true;
  }
  if (std::strcmp(a_pName, "CallbackUserdata") == 0) {
    *a_pOutcome = SetCallbackUserdata(a_pValue, a_Type);
    return true;
  }
  if (std::strcmp(a_pName, "RemoveBrowser") == 0) {
    if (m_BrowserHandle >= 0) {
      LogTrace("removing data handle=%d", m_BrowserHandle);
      Call<kZubRemoveData>(m_BrowserHandle);
      LogTrace("removing browser handle=%d", m_BrowserHandle);
      Call<kZubRemoveBrowser>(m_BrowserHandle);
      m_BrowserHandle = -1;
    }
    *a_pOutcome = true;
    return true;
  }
  return false;
}

bool CDialogEngineCore::SwitchCallback(const char* a_pText, bool a_On) {
  if (a_pText == nullptr) return false;
  if (std::strcmp(a_pText, "StopCallback") == 0) {
    m_StopCallbackActive = a_On ? 1 : 0;
    return true;
  }
  for (const DialogCallbackEntry* row = m_Description.callbacks; row->propertyName != nullptr; ++row) {
    if (std::strcmp(row->propertyName, a_pText) != 0) continue;
    if (a_On) {
      LogTrace("setting callback %s to %p", row->propertyName, row->entry);
    } else {
      LogTrace("setting callback %s to 0 (was %p)", row->propertyName, row->entry);
    }
    return Call<kZubDGSetProperty>(m_BrowserHandle, row->engineName, a_On ? row->entry : nullptr) != 0;
  }
  return false;
}

bool CDialogEngineCore::SetCallbackUserdata(const void* a_pValue, PropertyType a_Type) {
  int32_t number = 0;
  if (!NumberValue(a_pValue, a_Type, &number)) {
    LogError("%s::SetProperty(CallbackUserdata): no number given", m_Description.className);
    return false;
  }
  m_CallbackUserdata = number;
  // Every one of them, also after a refusal: the engine hands the wrapper back.
  bool all = true;
  for (const char* const* name = m_Description.userdataProperties; *name != nullptr; ++name) {
    all = Call<kZubDGSetProperty>(m_BrowserHandle, *name, static_cast<const void*>(Userdata())) != 0 && all;
  }
  return all;
}

// --- Error state and version -------------------------------------------------

int32_t CDialogEngineCore::GetLastError(int32_t* a_pError) {
  if (m_Initialized == 0 || a_pError == nullptr) return 0;
  const char* name = m_Description.className;
  LogTrace("+%s::GetLastError (a_Error=?)", name);
  *a_pError = m_LastError;
  LogTrace("-%s::GetLastError a_Error=%d, return=1", name, m_LastError);
  return 1;
}

int32_t CDialogEngineCore::GetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  if (m_Initialized == 0) return 0;
  const char* name = m_Description.className;
  LogTrace("+%s::GetLastErrorText (a_Errortext=?)", name);
  int32_t result = 0;
  if (a_pBuffer != nullptr && a_Length > 0) {
    std::snprintf(a_pBuffer, static_cast<size_t>(a_Length), "%s", m_LastErrorText);
    result = 1;
  }
  LogTrace("-%s::GetLastErrorText a_Errortext=%s, return=%d", name, m_LastErrorText, result);
  return result;
}

int32_t CDialogEngineCore::GetDialogVersion(int32_t* a_pVersion) {
  if (m_Initialized == 0 || a_pVersion == nullptr) return 0;
  const char* name = m_Description.className;
  LogTrace("+%s::GetDialogVersion (a_Version=?)", name);
  *a_pVersion = Call<kGetDialogVersion>();
  const int32_t result = *a_pVersion > 0 ? 1 : 0;
  LogTrace("-%s::GetDialogVersion a_Version=%d, return=%d", name, *a_pVersion, result);
  return result;
}
