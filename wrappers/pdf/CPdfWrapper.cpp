#include "wrappers/pdf/CPdfWrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/print/CPrintWrapper.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/core/EngineThunk.h"
#include "wrappers/core/TraceText.h"

using namespace pdf_engine;

namespace {

EngineSlot g_pdfSlots[kExportCount] = {
#define PDF_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_PDF_EXPORTS(PDF_SLOT)
#undef PDF_SLOT
};

const PrefixRule kPrefixes[] = {{"CPDF", "pdf", "pdf"}, {"CWRPdf", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
const char* const kTwinPrefixes[] = {"CWRPdf", nullptr};
const char* const kJobPrefixes[] = {"CWRPdfJob", nullptr};

const JobTwin kTwins[] = {
    {"CWRPdf", "CWRPdfJob"},
    {"CWRPdfGetError", "CWRPdfJobGetError"},
    {"CWRPdfGetErrorText", "CWRPdfJobGetErrorText"},
    {"CWRPdfGetProperty", "CWRPdfJobGetProperty"},
    {"CWRPdfSetProperty", "CWRPdfJobSetProperty"},
    {"CWRPdfMerge", "CWRPdfJobMerge"},
    {"CWRPdfJoin", "CWRPdfJobJoin"},
    {"CWRPdfShowPrintDialog", "CWRPdfJobShowPrintDialog"},
    {nullptr, nullptr},
};

const CallbackEntry kCallbacks[] = {
    {"ViewCallback", "ViewCallback", "CallbackPointer", EntryAddress(&CPdfWrapper::ViewCallbackEntry)},
    {"PageCallback", "PageCallback", "PageCallbackPointer", EntryAddress(&CPdfWrapper::PageCallbackEntry)},
    {"AbortDocCallback", "AbortDocCallback", "AbortDocCallbackPointer",
     EntryAddress(&CPdfWrapper::AbortDocCallbackEntry)},
    {nullptr, nullptr, nullptr, nullptr},
};

const CallbackUserdataRow kCallbackUserdata[] = {
#define PDF_USERDATA_ROW(entry, userdata) {entry, userdata},
    ZUB_PDF_CALLBACK_PROPERTIES(PDF_USERDATA_ROW)
#undef PDF_USERDATA_ROW
    {nullptr, nullptr},
};

#define PDF_EXPORT(name) EngineExport<g_pdfSlots, k##name, name##_t>

const WrapperDescription kPdfDescription = {
    .className = "CPdfWrapper",
    .engineWord = "Pdf",
    .moduleIdent = "pdf",
    .exports = g_pdfSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .jobRead = PDF_EXPORT(ZubPdfJobGetProperty)::Read,
            .jobWrite = PDF_EXPORT(ZubPdfJobSetProperty)::Write,
            .jobError = PDF_EXPORT(ZubPdfJobGetError)::Error,
            .jobCreate = PDF_EXPORT(ZubPdfJobCreate)::Create,
            .jobFree = PDF_EXPORT(ZubPdfJobFree)::Free,
        },
    .prefixes = kPrefixes,
    .callbacks = {.table = kCallbacks,
                  .userdata = kCallbackUserdata,
                  .match = CallbackMatch::FirstRow,
                  .illegalCallback = "IllegalCallback"},
    .twins = kTwins,
    .twinPrefixes = kTwinPrefixes,
    .jobPrefixes = kJobPrefixes,
    .texts =
        {
            .getEntry = PropertyLine::None,
            .getExit = false,
            .setEntry = PropertyLine::None,
            .setExit = false,
            .bindFailed = "Pdf Wrapper was not initialized",
            .noJob = "kein Handle bekommen, PdfWrapper bleibt uninitialized",
            .emptyNameWord = "Pdf-Wrapper",
            .getFailed = "CPdfWrapper::GetProperty failed",
            .setFailed = "CPdfWrapper::SetProperty failed",
            .retryLine = false,
            .noFrameOnGet = nullptr,
            .function = {.before = false, .jobHandle = false, .frame = false, .failures = false,
                         .classOnSuccess = true},
            .destructorEntry = "+CPdfWrapper::~CPdfWrapper()",
            .destructorExit = "-CPdfWrapper()::~CPdfWrapper()",
            .freeLine = false,
        },
    .switches = {.refusesEmptyName = true,
                 .setFailedOnEngineOnly = true,
                 .jobForm = JobForm::Always,
                 .freeRule = FreeRule::Always},
};

#undef PDF_EXPORT

// The room "ParentHwnd2" is read with, and a window's decimal text.
constexpr int32_t kWindowTextSize = 20;

}  // namespace

CPdfWrapper::CPdfWrapper() : CEngineWrapperCore(kPdfDescription) {}

CPdfWrapper::~CPdfWrapper() = default;

bool CPdfWrapper::GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType,
                             int32_t* a_pResult) {
  if (!Is(a_pName, "ParentHwnd")) return false;
  // The engine keeps the window as a decimal text.
  void* text = nullptr;
  int32_t length = kWindowTextSize;
  *a_pResult = 0;
  if (GetProperty("ParentHwnd2", &text, &length, PROPERTY_STRING) != 0 && text != nullptr) {
    const std::string digits(static_cast<const char*>(text), strnlen(static_cast<const char*>(text), length));
    const int32_t window = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
    const int32_t size = std::max(*a_pLength, 0);
    *a_ppBuffer = std::calloc(std::max<size_t>(size, sizeof window), 1);
    if (*a_ppBuffer != nullptr) {
      std::memcpy(*a_ppBuffer, &window, std::min<size_t>(size, sizeof window));
      *a_pResult = 1;
    }
  }
  std::free(text);
  return true;
}

bool CPdfWrapper::SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t,
                             int32_t* a_pResult) {
  if (Is(a_pName, "ParentCaption")) {
    *a_pResult = SetParentWindow("ParentCaption", &CWrapper::FindWindowByCaption, a_pValue, a_Type);
    return true;
  }
  if (Is(a_pName, "ParentCoords")) {
    *a_pResult = SetParentWindow("ParentCoords", &CWrapper::FindWindowByCoords, a_pValue, a_Type);
    return true;
  }
  return false;
}

int32_t CPdfWrapper::SetParentWindow(const char* a_pTrace, platform::WindowHandle (*a_pFind)(const char*),
                                     const void* a_pValue, PropertyType a_Type) {
  if (m_pWrapper == nullptr) return 1;
  const char* text = TextValue(a_pValue, a_Type);
  const int32_t window = static_cast<int32_t>(a_pFind(text));
  char decimal[kWindowTextSize + 1];
  std::snprintf(decimal, sizeof decimal, "%d", window);
  const int32_t result = SetProperty("ParentHwnd2", decimal, PROPERTY_STRING, -1);
  LogTrace("%s %s liefert %d", a_pTrace, OrNull(text), window);
  return result;
}

// --- Callbacks -------------------------------------------------------------

int32_t CPdfWrapper::PageCallbackEntry(const StartPageObject* a_pPage, const PageKeyValueList* a_pList,
                                       void* a_pUserdata) {
  return RelayEntry<CPdfWrapper>(a_pUserdata, [&](CPdfWrapper& w) { return w.PageCallback(a_pPage, a_pList); });
}

int32_t CPdfWrapper::ViewCallbackEntry(const StartPageObject* a_pPage, void* a_pUserdata) {
  return RelayEntry<CPdfWrapper>(a_pUserdata, [&](CPdfWrapper& w) { return w.ViewCallback(a_pPage); });
}

int32_t CPdfWrapper::AbortDocCallbackEntry(const AbortDocRecord* a_pInfo, void* a_pUserdata) {
  return RelayEntry<CPdfWrapper>(a_pUserdata, [&](CPdfWrapper& w) { return w.AbortDocCallback(a_pInfo); });
}

int32_t CPdfWrapper::PageCallback(const StartPageObject* a_pPage, const PageKeyValueList* a_pList) {
  if (m_Initialized == 0) return 0;
  const std::string userdata = std::to_string(m_CallbackUserdata);
  return RelayPageCallback(*this, "CPdfWrapper::PageCallback", "PdfOnPage", userdata.c_str(), a_pPage, a_pList, true);
}

int32_t CPdfWrapper::ViewCallback(const StartPageObject* a_pPage) {
  if (m_Initialized == 0) return 0;
  const std::string userdata = std::to_string(m_CallbackUserdata);
  return RelayPageCallback(*this, "CPdfWrapper::ViewCallback", "PdfOnView", userdata.c_str(), a_pPage, nullptr, false);
}

int32_t CPdfWrapper::AbortDocCallback(const AbortDocRecord* a_pInfo) {
  if (m_Initialized == 0) return 0;
  if (a_pInfo == nullptr) {
    LogTrace("+CPdfWrapper::AbortDocCallback(): AbortDocInfo ist NULL");
    LogTrace("-CPdfWrapper::AbortDocCallback()");
    return 0;
  }
  AbortDocRecord info;
  std::memcpy(&info, a_pInfo, sizeof info);
  LogTrace("+CPdfWrapper::AbortDocInfo(Userdata=%d, CurrentPage=%d, PageCount=%d)", m_CallbackUserdata,
           info.CurrentPage, info.PageCount);
  return Relay("CPdfWrapper::AbortDocCallback", "PdfOnAbortDoc", 6, [&](CArgument* a_pCells) {
    a_pCells[4].SetLong(info.CurrentPage);
    a_pCells[5].SetLong(info.PageCount);
  });
}

// --- Function-table rows -----------------------------------------------------

namespace pdf_functions {

#define KELVU_ROW_SLOTS g_pdfSlots
#define KELVU_ROW_ENGINE pdf_engine
PDF_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

}  // namespace pdf_functions
