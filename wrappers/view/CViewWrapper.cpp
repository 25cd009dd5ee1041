#include "wrappers/view/CViewWrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/print/CPrintWrapper.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/core/EngineThunk.h"
#include "wrappers/core/TraceText.h"

using namespace view_engine;

namespace {

EngineSlot g_viewSlots[kExportCount] = {
#define VIEW_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_VIEW_EXPORTS(VIEW_SLOT)
#undef VIEW_SLOT
};

// Every engine name loses this many characters.
constexpr size_t kEnginePrefixLength = 3;

const PrefixRule kPrefixes[] = {
    {"CWRView", nullptr, nullptr},
    {"CWRPrint", "format", "format"},
    {"CPR", "format", "format"},
    {nullptr, nullptr, nullptr},
};

// Written through the wrapper's own SetProperty, so the engine knows them
// three characters shorter: "CVWFormCallback", "CVWFormCallbackPointer".
const CallbackEntry kCallbacks[] = {
    {"FormCallback", "CVWCVWFormCallback", "CVWCVWFormCallbackPointer",
     reinterpret_cast<const void*>(&CViewWrapper::FormCallbackEntry)},
    {nullptr, nullptr, nullptr, nullptr},
};

// "CallbackUserdata" goes through the wrapper's own names one prefix short of
// the activation's: the engine is asked for "FormCallback" and, while it has
// one, "FormCallbackPointer" gets the user data.
const CallbackUserdataRow kCallbackUserdata[] = {
    {"CVWFormCallback", "CVWFormCallbackPointer"},
    {nullptr, nullptr},
};

#define VIEW_EXPORT(name) EngineExport<g_viewSlots, k##name, name##_t>

const WrapperDescription kViewDescription = {
    .className = "CViewWrapper",
    .engineWord = "View",
    .moduleIdent = "view",
    .exports = g_viewSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .read = VIEW_EXPORT(ZubVwGetProperty)::Read,
            .write = VIEW_EXPORT(ZubVwSetProperty)::Write,
            .lastError = VIEW_EXPORT(ZubVwGetLastError)::Error,
        },
    .prefixes = kPrefixes,
    .callbacks = {.table = kCallbacks, .userdata = kCallbackUserdata},
    .texts =
        {
            .bindFailed = "View wrapper was not initialized",
            .notInitialized = "ViewWrapper nicht initialisiert",
            .setFailed = "CViewWrapper::SetProperty failed",
            .function = {.before = false, .jobHandle = false},
            .destructorEntry = "+CViewWrapper::~CViewWrapper()",
            .destructorExit = "-CViewWrapper()::~CViewWrapper()",
        },
    .switches = {.uninitializedWriteResult = 1},
};

#undef VIEW_EXPORT

// The signature-information names that take the signature field.
const char* const kSignatureReads[] = {
    "CVWCVWSignatureInfo-Name",   "CVWCVWSignatureInfo-Reason", "CVWCVWSignatureInfo-Signed",
    "CVWCVWSignatureInfo-custom", "CVWCVWSignatureInfo-Required", "CVWCVWSignatureInfo-Time",
};
const char* const kSignatureWrites[] = {
    "CVWCVWSignatureInfo-Name",
    "CVWCVWSignatureInfo-Reason",
    "CVWCVWSignatureInfo-custom",
};

template <size_t N>
bool OneOf(const char* a_pName, const char* const (&a_Names)[N]) {
  return std::any_of(std::begin(a_Names), std::end(a_Names), [a_pName](const char* n) { return Is(a_pName, n); });
}

// A name the engine cannot be given: none, or shorter than what is cut off.
bool TooShort(const char* a_pName) { return a_pName == nullptr || std::strlen(a_pName) < kEnginePrefixLength; }

}  // namespace

CViewWrapper::CViewWrapper() : CEngineWrapperCore(kViewDescription) {}

CViewWrapper::~CViewWrapper() = default;

const char* CViewWrapper::EngineName(const char* a_pName) const {
  return TooShort(a_pName) ? "" : a_pName + kEnginePrefixLength;
}

bool CViewWrapper::BeforeBind() {
  // The container's "format" and "mail" jobs then use the print engine's
  // plain exports, as the viewer does.
  if (CPrintWrapper* print = m_pWrapper->GetPrintWrapper()) print->SetJobInterface(false);
  return true;
}

bool CViewWrapper::SignatureName(const char* a_pName, char (&a_Name)[256]) const {
  const int written = std::snprintf(a_Name, sizeof a_Name, "%s.%s", a_pName, m_SignatureField);
  if (written >= 0 && static_cast<size_t>(written) < sizeof a_Name) return true;
  LogError("CViewWrapper: the name %s.%s is longer than 255 characters", a_pName, m_SignatureField);
  return false;
}

bool CViewWrapper::GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                              int32_t* a_pResult) {
  if (m_SignatureField[0] != '\0' && OneOf(a_pName, kSignatureReads)) {
    char name[256];
    *a_pResult = SignatureName(a_pName, name) ? GetProperty(name, a_ppBuffer, a_pLength, a_Type) : 0;
    return true;
  }
  if (Is(a_pName, "CVWParentHwnd") || Is(a_pName, "CVWOwnerHwnd")) {
    const int32_t window = Is(a_pName, "CVWParentHwnd") ? m_ParentHwnd : m_OwnerHwnd;
    const int32_t size = std::max(*a_pLength, 0);
    *a_ppBuffer = std::calloc(std::max<size_t>(size, sizeof window), 1);
    if (*a_ppBuffer == nullptr) {
      *a_pResult = 0;
      return true;
    }
    std::memcpy(*a_ppBuffer, &window, std::min<size_t>(size, sizeof window));
    *a_pResult = 1;
    return true;
  }
  if (TooShort(a_pName)) {
    LogError("CViewWrapper::GetProperty(%s): an engine name has at least three characters", OrNull(a_pName));
    *a_pResult = 0;
    return true;
  }
  return false;
}

bool CViewWrapper::SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t,
                              int32_t* a_pResult) {
  if (Is(a_pName, "CVWCVWSignatureInfoNumber")) {
    const char* text = TextValue(a_pValue, a_Type);
    *a_pResult = 1;
    if (text != nullptr && std::strlen(text) >= sizeof m_SignatureField) {
      LogError("CViewWrapper: CVWCVWSignatureInfoNumber takes a text of at most 255 characters");
      *a_pResult = 0;
    } else if (text != nullptr) {
      std::snprintf(m_SignatureField, sizeof m_SignatureField, "%s", text);
    }
    return true;
  }
  if (OneOf(a_pName, kSignatureWrites)) {
    char name[256];
    *a_pResult = SignatureName(a_pName, name) ? SetProperty(name, TextValue(a_pValue, a_Type), PROPERTY_STRING, -1) : 0;
    return true;
  }
  if (SetWindowName(a_pName, a_pValue, a_Type)) {
    *a_pResult = 1;
    return true;
  }
  if (TooShort(a_pName)) {
    LogError("CViewWrapper::SetProperty(%s): an engine name has at least three characters", OrNull(a_pName));
    *a_pResult = 0;
    return true;
  }
  return false;
}

bool CViewWrapper::SetWindowName(const char* a_pName, const void* a_pValue, PropertyType a_Type) {
  // A value that is no number counts as window 0.
  int32_t number = 0;
  NumberValue(a_pValue, a_Type, &number);
  const char* text = TextValue(a_pValue, a_Type);
  const bool owner = m_pWrapper != nullptr;
  struct Lookup {
    const char* name;
    int32_t* field;
    platform::WindowHandle (*find)(const char*);
    const char* trace;
  };
  const Lookup lookups[] = {
      {"CVWParentCaption", &m_ParentHwnd, &CWrapper::FindWindowByCaption, "ParentCaption"},
      {"CVWParentCoords", &m_ParentHwnd, &CWrapper::FindWindowByCoords, "ParentCoords"},
      {"CVWOwnerCaption", &m_OwnerHwnd, &CWrapper::FindWindowByCaption, "OwnerCaption"},
      {"CVWOwnerCoords", &m_OwnerHwnd, &CWrapper::FindWindowByCoords, "OwnerCoords"},
  };
  for (const Lookup& lookup : lookups) {
    if (!Is(a_pName, lookup.name)) continue;
    if (owner) {
      // Window ids are 32-bit values on the wire, as the engine takes them.
      *lookup.field = static_cast<int32_t>(lookup.find(text));
      LogTrace("%s %s liefert %ld", lookup.trace, OrNull(text), static_cast<long>(*lookup.field));
    }
    return true;
  }
  if (Is(a_pName, "CVWParentHwnd")) {
    LogTrace("SetProp CVWParentHwnd %ld", static_cast<long>(number));
    m_ParentHwnd = number;
  } else if (Is(a_pName, "CVWOwnerHwnd")) {
    LogTrace("SetProp CVWOwnerHwnd %ld", static_cast<long>(number));
    m_OwnerHwnd = number;
  } else if (Is(a_pName, "CVWCVWm_ArgumentHwnd")) {
    if (owner) {
      m_ArgumentHwnd = number;
      LogTrace("m_ArgumentHwnd liefert %ld", static_cast<long>(number));
    }
  } else if (Is(a_pName, "CVWCVWZubVWPosWindow")) {
    if (owner) CallWithArgumentWindow("CWRViewPosWindow");
  } else if (Is(a_pName, "CVWCVWZubVwClose")) {
    if (owner) CallWithArgumentWindow("CWRViewClose");
  } else {
    return false;
  }
  return true;
}

void CViewWrapper::CallWithArgumentWindow(const char* a_pFunction) {
  // Only a frame this selection pushed is filled and run: never one the
  // client left pending below it.
  const CallFrame* pending = m_pWrapper->TopCallFrame();
  m_pWrapper->SetProperty("CWRFunction", a_pFunction, "view", PROPERTY_STRING, -1);
  if (m_pWrapper->TopCallFrame() == pending) return;
  m_pWrapper->SetFunctionArgument(1, m_ArgumentHwnd);
  m_pWrapper->ExecuteFunction();
}

// --- Callback ----------------------------------------------------------------

int32_t CViewWrapper::FormCallbackEntry(void* a_pUserdata) {
  return RelayEntry<CViewWrapper>(a_pUserdata, [](CViewWrapper& w) { return w.FormCallback(); });
}

int32_t CViewWrapper::FormCallback() {
  if (m_Initialized == 0) return 0;
  LogTrace("+CViewWrapper::FormCallback(Userdata=%p)", ShownAsPointer(m_CallbackUserdata));
  return Relay("CViewWrapper::FormCallback", "ViewOnFormular", 4, [](CArgument*) {});
}

// --- Function-table rows -----------------------------------------------------

namespace view_functions {

#define KELVU_ROW_SLOTS g_viewSlots
#define KELVU_ROW_ENGINE view_engine
VIEW_FUNCTION_ROWS(KELVU_DEFINE_ENGINE_ROW)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

}  // namespace view_functions
