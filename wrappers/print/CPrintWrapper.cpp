#include "wrappers/print/CPrintWrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/EngineExport.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/core/EngineThunk.h"
#include "wrappers/core/TraceText.h"

using namespace print_engine;

namespace {

EngineSlot g_printSlots[kExportCount] = {
#define PRINT_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_PRINT_EXPORTS(PRINT_SLOT)
#undef PRINT_SLOT
};

const PrefixRule kPrefixes[] = {{"CPR", nullptr, nullptr}, {"CWRPrint", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
const char* const kTwinPrefixes[] = {"CWRPrint", "CWRMail", nullptr};
const char* const kJobPrefixes[] = {"CWRPrintJob", "CWRMailJob", nullptr};

const JobTwin kTwins[] = {
    {"CWRPrint", "CWRPrintJob"},
    {"CWRPrintGetError", "CWRPrintJobGetError"},
    {"CWRPrintGetErrorText", "CWRPrintJobGetErrorText"},
    {"CWRPrintGetProperty", "CWRPrintJobGetProperty"},
    {"CWRPrintSetProperty", "CWRPrintJobSetProperty"},
    {"CWRPrintLoad", "CWRPrintJobLoad"},
    {"CWRPrintSave", "CWRPrintJobSave"},
    {"CWRPrintShowPrintSetupDialog", "CWRPrintJobShowPrintSetupDialog"},
    {"CWRPrintShowPageSetupDialog", "CWRPrintJobShowPageSetupDialog"},
    {"CWRPrintShowPrintDialog", "CWRPrintJobShowPrintDialog"},
    {"CWRMailGetLastError", "CWRMailJobGetError"},
    {"CWRMailGetLastErrorText", "CWRMailJobGetErrorText"},
    {"CWRMail", "CWRMailJob"},
    {nullptr, nullptr},
};

const CallbackEntry kCallbacks[] = {
    {"ViewCallback", "ViewCallback", "CallbackPointer", EntryAddress(&CPrintWrapper::ViewCallbackEntry)},
    {"FieldCallback", "FieldAnalyzeCallback", "FieldAnalyzeCallbackPointer",
     EntryAddress(&CPrintWrapper::FieldAnalyzeCallbackEntry)},
    {"RecCallback", "FormularCallback", "FormularCallbackPointer",
     EntryAddress(&CPrintWrapper::RecControlCallbackEntry)},
    {"SignInfoCallback", "SignInfoCallback", "SignInfoCallbackPointer",
     EntryAddress(&CPrintWrapper::SignInfoCallbackEntry)},
    {"SignCallback", "SignCallback", "SignCallbackPointer", EntryAddress(&CPrintWrapper::SignCallbackEntry)},
    {"PageCallback", "PageCallback", "PageCallbackPointer", EntryAddress(&CPrintWrapper::PageCallbackEntry)},
    {nullptr, nullptr, nullptr, nullptr},
};

// "CallbackUserdata" examines the callbacks the engine may hold, in this order.
const CallbackUserdataRow kCallbackUserdata[] = {
#define PRINT_USERDATA_ROW(entry, userdata) {entry, userdata},
    ZUB_PRINT_CALLBACK_PROPERTIES(PRINT_USERDATA_ROW)
#undef PRINT_USERDATA_ROW
    {nullptr, nullptr},
};

#define PRINT_EXPORT(name) EngineExport<g_printSlots, k##name, name##_t>

const WrapperDescription kPrintDescription = {
    .className = "CPrintWrapper",
    .engineWord = "Print",
    .moduleIdent = "print",
    .exports = g_printSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .read = PRINT_EXPORT(ZubPrGetProperty)::Read,
            .write = PRINT_EXPORT(ZubPrSetProperty)::Write,
            .lastError = PRINT_EXPORT(ZubPrGetLastError)::Error,
            .jobRead = PRINT_EXPORT(ZubPrJobGetProperty)::Read,
            .jobWrite = PRINT_EXPORT(ZubPrJobSetProperty)::Write,
            .jobError = PRINT_EXPORT(ZubPrJobGetError)::Error,
            .jobCreate = PRINT_EXPORT(ZubPrJobCreate)::Create,
            .jobFree = PRINT_EXPORT(ZubPrJobFree)::Free,
        },
    .prefixes = kPrefixes,
    .callbacks = {.table = kCallbacks, .userdata = kCallbackUserdata},
    .twins = kTwins,
    .twinPrefixes = kTwinPrefixes,
    .jobPrefixes = kJobPrefixes,
    .texts =
        {
            .bindFailed = "Print wrapper was not initialized",
            .noJob = "kein Handle bekommen, PrintWrapper bleibt uninitialized",
            .notInitialized = "PrintWrapper nicht initialisiert",
            .destructorEntry = "+CPrintWrapper::~CPrintWrapper()",
            .destructorExit = "-CPrintWrapper()::~CPrintWrapper()",
        },
    .switches = {.jobForm = JobForm::Always, .freeRule = FreeRule::WhileOn},
};

#undef PRINT_EXPORT

// An engine text that need not be terminated within `a_Capacity` bytes.
int32_t BoundedLength(const char* a_pText, int32_t a_Capacity) {
  return a_pText != nullptr && a_Capacity > 0 ? static_cast<int32_t>(strnlen(a_pText, a_Capacity)) : 0;
}

}  // namespace

CPrintWrapper::CPrintWrapper() : CEngineWrapperCore(kPrintDescription) {}

CPrintWrapper::~CPrintWrapper() = default;

void CPrintWrapper::AfterBind() { m_DeviceData.Clear(); }

void CPrintWrapper::SetJobInterface(bool a_On) {
  if (m_Initialized == 0) return;
  m_UseJobHandle = a_On ? 1 : 0;
  LogTrace("neues print-Interface wird %saktiviert", a_On ? "" : "de");
}

bool CPrintWrapper::GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                               int32_t* a_pResult) {
  return m_DeviceData.Get(*this, a_pName, a_ppBuffer, a_pLength, a_Type, a_pResult);
}

bool CPrintWrapper::SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t,
                               int32_t* a_pResult) {
  if (m_DeviceData.Set(*this, a_pName, a_pValue, a_Type, a_pResult)) return true;
  if (Is(a_pName, "ParentCaption")) {
    *a_pResult =
        WriteParentWindow(*this, m_pWrapper != nullptr, "ParentCaption", &CWrapper::FindWindowByCaption, a_pValue, a_Type);
    return true;
  }
  if (Is(a_pName, "ParentCoords")) {
    *a_pResult =
        WriteParentWindow(*this, m_pWrapper != nullptr, "ParentCoords", &CWrapper::FindWindowByCoords, a_pValue, a_Type);
    return true;
  }
  return false;
}

// --- Callbacks -------------------------------------------------------------

int32_t CPrintWrapper::PageCallbackEntry(const StartPageObject* a_pPage, const PageKeyValueList* a_pList,
                                         void* a_pUserdata) {
  return RelayEntry<CPrintWrapper>(a_pUserdata, [&](CPrintWrapper& w) { return w.PageCallback(a_pPage, a_pList); });
}

int32_t CPrintWrapper::ViewCallbackEntry(const StartPageObject* a_pPage, void* a_pUserdata) {
  return RelayEntry<CPrintWrapper>(a_pUserdata, [&](CPrintWrapper& w) { return w.ViewCallback(a_pPage); });
}

int32_t CPrintWrapper::FieldAnalyzeCallbackEntry(int32_t a_FieldId, const char* a_pFieldData, void* a_pUserdata) {
  return RelayEntry<CPrintWrapper>(a_pUserdata,
                                   [&](CPrintWrapper& w) { return w.FieldAnalyzeCallback(a_FieldId, a_pFieldData); });
}

int32_t CPrintWrapper::RecControlCallbackEntry(void* a_pUserdata, int32_t a_FieldId, char* a_pFieldData,
                                               int32_t* a_pLength) {
  return RelayEntry<CPrintWrapper>(
      a_pUserdata, [&](CPrintWrapper& w) { return w.RecControlCallback(a_FieldId, a_pFieldData, a_pLength); });
}

int32_t CPrintWrapper::SignCallbackEntry(void* a_pUserdata, const char* a_pSignData, int32_t* a_pLength,
                                         int32_t* a_pSignIndex) {
  return RelayEntry<CPrintWrapper>(
      a_pUserdata, [&](CPrintWrapper& w) { return w.SignCallback(a_pSignData, a_pLength, a_pSignIndex); });
}

int32_t CPrintWrapper::SignInfoCallbackEntry(void* a_pUserdata, const SignInfoRecord* a_pInfo) {
  return RelayEntry<CPrintWrapper>(a_pUserdata, [&](CPrintWrapper& w) { return w.SignInfoCallback(a_pInfo); });
}

int32_t RelayPageCallback(CEngineWrapperCore& a_Wrapper, const char* a_pMember, const char* a_pCallbackName,
                          const char* a_pUserdata, const StartPageObject* a_pPage, const PageKeyValueList* a_pList,
                          bool a_WithList) {
  if (a_pPage == nullptr) {
    LogTrace("+%s(): Startpageobject ist NULL", a_pMember);
    LogTrace("-%s()", a_pMember);
    return 0;
  }
  StartPageObject page;
  std::memcpy(&page, a_pPage, sizeof page);
  LogTrace("+%s(Userdata=%s, ActPageNr=%d, PageCount=%d, StartPageMetaPos=%d, PrevPos=%d, NextPos=%d, "
           "StateMultiDoc=%d)",
           a_pMember, a_pUserdata, page.ActPageNr, page.PageCount, page.StartPageMetaPos, page.PrevPos, page.NextPos,
           page.StateMultiDoc);
  return a_Wrapper.Relay(a_pMember, a_pCallbackName, a_WithList ? 14 : 13, [&](CArgument* a_pCells) {
    const int32_t values[] = {page.ActPageNr, page.PageCount, page.StartPageMetaPos, page.unnamed1,     page.unnamed2,
                              page.PrevPos,   page.NextPos,   page.unnamed3,         page.StateMultiDoc};
    for (size_t i = 0; i < std::size(values); ++i) a_pCells[4 + i].SetLong(values[i]);
    if (a_WithList) {
      PageKeyValueList list{};
      if (a_pList != nullptr) std::memcpy(&list, a_pList, sizeof list);
      a_pCells[13].SetStringPairs(list.pairs, list.count);
    }
  });
}

int32_t CPrintWrapper::ViewCallback(const StartPageObject* a_pPage) {
  if (m_Initialized == 0) return 0;
  char userdata[32];
  std::snprintf(userdata, sizeof userdata, "%p", ShownAsPointer(m_CallbackUserdata));
  return RelayPageCallback(*this, "CPrintWrapper::ViewCallback", "FormatOnView", userdata, a_pPage, nullptr, false);
}

int32_t CPrintWrapper::PageCallback(const StartPageObject* a_pPage, const PageKeyValueList* a_pList) {
  if (m_Initialized == 0) return 0;
  const std::string userdata = std::to_string(m_CallbackUserdata);
  return RelayPageCallback(*this, "CPrintWrapper::PageCallback", "FormatOnPage", userdata.c_str(), a_pPage, a_pList,
                           true);
}

int32_t CPrintWrapper::FieldAnalyzeCallback(int32_t a_FieldId, const char* a_pFieldData) {
  if (m_Initialized == 0) return 0;
  LogTrace("+CPrintWrapper::FieldAnalyzeCallback(Userdata=%p,FieldId=%d,FieldData=%s)", ShownAsPointer(m_CallbackUserdata),
           a_FieldId, OrNull(a_pFieldData));
  return Relay("CPrintWrapper::FieldAnalyzeCallback", "FormatOnField", 6, [&](CArgument* a_pCells) {
    a_pCells[4].SetLong(a_FieldId);
    a_pCells[5].SetString(a_pFieldData);
  });
}

int32_t CPrintWrapper::RecControlCallback(int32_t a_FieldId, char* a_pFieldData, int32_t* a_pLength) {
  if (m_Initialized == 0) return 0;
  // The engine's buffer holds `capacity` bytes and need not be terminated.
  const int32_t capacity = a_pLength != nullptr ? *a_pLength : 0;
  const int32_t shown = BoundedLength(a_pFieldData, capacity);
  LogTrace("+CPrintWrapper::RecControlCallback(Userdata=%p,FieldId=%d,FieldData=%.*s)", ShownAsPointer(m_CallbackUserdata),
           a_FieldId, shown, a_pFieldData != nullptr ? a_pFieldData : "");
  auto fill = [&](CArgument* a_pCells) {
    a_pCells[4].SetLong(a_FieldId);
    a_pCells[5].Set(a_pFieldData, static_cast<uint32_t>(shown));
    a_pCells[6].SetLong(capacity);
  };
  auto copyBack = [&](const CArgument* a_pCells) {
    const CArgument& data = a_pCells[5];
    if (a_pFieldData != nullptr && capacity > 0) {
      const int64_t have = data.data != nullptr ? data.length : 0;
      if (have < capacity) {
        std::memcpy(a_pFieldData, data.data, static_cast<size_t>(have));
        a_pFieldData[have] = '\0';
      } else {
        std::memcpy(a_pFieldData, data.data, static_cast<size_t>(capacity));
      }
    }
    // The engine reads this many bytes of its buffer back: never more than it holds.
    if (a_pLength != nullptr) *a_pLength = std::min(a_pCells[6].GetLong(), std::max(capacity, 0));
  };
  return Relay("CPrintWrapper::RecControlCallback", "FormatOnRec", 7, fill, copyBack);
}

int32_t CPrintWrapper::SignCallback(const char* a_pSignData, int32_t* a_pLength, int32_t* a_pSignIndex) {
  if (m_Initialized == 0) return 0;
  const int32_t length = a_pLength != nullptr ? *a_pLength : 0;
  const int32_t signIndex = a_pSignIndex != nullptr ? *a_pSignIndex : 0;
  LogTrace("+CPrintWrapper::SignCallback(Userdata=%p, SignData=%s, Length=%d SignIndex=%d)",
           ShownAsPointer(m_CallbackUserdata), OrNull(a_pSignData), length, signIndex);
  return Relay("CPrintWrapper::SignCallback", "FormatOnSign", 6, [&](CArgument* a_pCells) {
    a_pCells[4].SetString(a_pSignData);
    a_pCells[5].SetLong(signIndex);
  });
}

int32_t CPrintWrapper::SignInfoCallback(const SignInfoRecord* a_pInfo) {
  if (m_Initialized == 0) return 0;
  if (a_pInfo == nullptr) {
    LogError("CPrintWrapper::SignInfoCallback: no SignInfoRecord, answered 0");
    return 0;
  }
  SignInfoRecord info;
  std::memcpy(&info, a_pInfo, sizeof info);
  LogTrace(
      "+CPrintWrapper::SignInfoCallback(Userdata=%p, Height=%d, SignIndex=%d, SignPageNumber=%d, Width=%d, XPos=%d, "
      "YPos=%d)",
      ShownAsPointer(m_CallbackUserdata), info.Height, info.SignIndex, info.SignPageNumber, info.Width, info.XPos, info.YPos);
  return Relay("CPrintWrapper::SignInfoCallback", "FormatOnSignInfo", 10, [&](CArgument* a_pCells) {
    const int32_t values[] = {info.XPos, info.YPos, info.Height, info.Width, info.SignIndex, info.SignPageNumber};
    for (size_t i = 0; i < std::size(values); ++i) a_pCells[4 + i].SetLong(values[i]);
  });
}

// --- Function-table rows -----------------------------------------------------

namespace print_functions {

#define KELVU_ROW_SLOTS g_printSlots
#define KELVU_ROW_ENGINE print_engine
PRINT_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

const FunctionRow kRows[] = {
    PRINT_FUNCTION_ROWS(KELVU_ENGINE_ROW_ENTRY)
    {"CWRMailGetError", &CWRPrintGetError, 1},
    {"CWRMailGetErrorText", &CWRPrintGetErrorText, 1},
    {"CWRMailJobGetError", &CWRPrintJobGetError, 2},
    {"CWRMailJobGetErrorText", &CWRPrintJobGetErrorText, 2},
};
const int32_t kRowCount = static_cast<int32_t>(std::size(kRows));

}  // namespace print_functions
