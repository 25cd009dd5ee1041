#include "wrappers/rec/CRecWrapper.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/CallFrame.h"
#include "wrappers/core/EngineExport.h"
#include "wrappers/core/EngineRows.h"
#include "wrappers/core/EngineThunk.h"
#include "wrappers/core/RemoteCall.h"
#include "wrappers/core/TraceText.h"
#include "wrappers/core/WindowPlacement.h"
#include "wrappers/core/WrapperStub.h"

using namespace rec_engine;

namespace {

EngineSlot g_recSlots[kExportCount] = {
#define REC_SLOT(name, result, params) {#name, {nullptr}},
    ZUB_REC_EXPORTS(REC_SLOT)
#undef REC_SLOT
};

const PrefixRule kPrefixes[] = {{"CRC", nullptr, nullptr}, {nullptr, nullptr, nullptr}};

#define REC_EXPORT(name) EngineExport<g_recSlots, k##name, name##_t>

const WrapperDescription kRecDescription = {
    .className = "CRecWrapper",
    .engineWord = "Rec",
    .moduleIdent = "rec",
    .exports = g_recSlots,
    .exportCount = kExportCount,
    .engine =
        {
            .read = REC_EXPORT(ZubRecGetProperty)::Read,
            .lastError = REC_EXPORT(ZubRecGetLastError)::Error,
        },
    .prefixes = kPrefixes,
    .texts =
        {
            .getEntry = PropertyLine::None,
            .getExit = false,
            .setEntry = PropertyLine::None,
            .setExit = false,
            .bindFailed = "Rec wrapper was not initialized",
            .emptyNameWord = "Rec-Wrapper",
            .getFailed = "CRecWrapper::GetProperty failed",
            .setFailed = nullptr,
            .retryLine = false,
            .noFrameOnGet = nullptr,
            .noFrameOnSet = nullptr,
            .function = {.before = false, .jobHandle = false, .frame = false, .failures = false,
                         .classOnSuccess = true},
        },
    .switches = {.refusesEmptyName = true, .containerOnRemoteGet = true},
};

#undef REC_EXPORT

// The largest result buffer a read of the engine is given: the text buffer
// the dispatcher sizes from the engine's "TextLength", with its terminator.
constexpr int32_t kMaxReadLength = 0x10000000 + 1;

// The engine's colours are 0xBBGGRR.
int32_t EngineColour(int32_t a_Rgb) {
  const uint32_t rgb = static_cast<uint32_t>(a_Rgb) & 0xFFFFFFu;
  return static_cast<int32_t>(((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | (rgb >> 16));
}

bool IsOneOf(const char* a_pName, std::initializer_list<const char*> a_Names) {
  for (const char* name : a_Names) {
    if (Is(a_pName, name)) return true;
  }
  return false;
}

// The engine write in progress on this thread: only its name and value reach
// the engine through "CWRRecSetProperty" (any other caller's words are
// numbers, never addresses).
struct PendingWrite {
  const char* name;
  const void* value;
};
thread_local const PendingWrite* t_pPendingWrite = nullptr;

}  // namespace

CRecWrapper::CRecWrapper() : CEngineWrapperCore(kRecDescription) {}

CRecWrapper::~CRecWrapper() {
  LogTrace("+CRecWrapper::~CRecWrapper()");
  LogTrace("-CRecWrapper::~CRecWrapper()");
}

int32_t CRecWrapper::Initialize(CWrapper* a_pWrapper, int32_t a_Reserved) {
  if (m_Initialized == 1) return 1;
  m_Reserved = a_Reserved;
  return CEngineWrapperCore::Initialize(a_pWrapper, a_Reserved);
}

bool CRecWrapper::BeforeBind() {
  m_X = m_Y = m_Width = m_Height = 0;
  m_ParentHwnd = 0;
  return true;
}

int32_t CRecWrapper::Create(int32_t* a_pWindow) {
  if (m_Initialized == 0) return 0;
  int32_t result = 0;
  if (auto* create = SlotFunction<ZubRecCreateMT_t>(g_recSlots[kZubRecCreateMT])) {
    // This platform has no module instance to give.
    const int32_t window = create(0, 0, m_ParentHwnd, m_X, m_Y, m_Width, m_Height, "", 0);
    // A creation that fails leaves the earlier control window.
    if (window != 0) m_ControlHwnd = window;
    result = window != 0 ? 1 : 0;
  }
  if (a_pWindow != nullptr) *a_pWindow = m_ControlHwnd;
  return result;
}

int32_t CRecWrapper::ControlCall(int32_t a_Export) {
  if (m_Initialized == 0 || m_ControlHwnd == 0) return 0;
  auto* call = SlotFunction<ZubRecDestroy_t>(g_recSlots[a_Export]);
  return call != nullptr ? call(m_ControlHwnd) : 0;
}

int32_t CRecWrapper::Destroy() { return ControlCall(kZubRecDestroy); }
int32_t CRecWrapper::SetFocus() { return ControlCall(kZubRecSetFocus); }
int32_t CRecWrapper::KillFocus() { return ControlCall(kZubRecKillFocus); }
int32_t CRecWrapper::Save(int32_t) { return 0; }
int32_t CRecWrapper::Load(int32_t) { return 0; }

void CRecWrapper::PositionWindow() { PositionFramedWindow(m_ControlHwnd, m_X, m_Y, m_Width, m_Height); }

int32_t CRecWrapper::AfterSelect(const char*) { return m_pWrapper->SetFunctionArgument(1, m_ControlHwnd); }

bool CRecWrapper::GetSpecial(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                             int32_t* a_pResult) {
  if (Is(a_pName, "CWRExecute")) return false;
  if (*a_pLength < 0 || *a_pLength > kMaxReadLength) {
    LogError("CRecWrapper::GetProperty(%s): no buffer of %d bytes", a_pName, *a_pLength);
    *a_pResult = 0;
    return true;
  }
  if (!Is(a_pName, "Hwnd") && !Is(a_pName, "ParentHwnd")) return false;
  void* buffer = ZeroedResultBuffer(*a_pLength);
  if (buffer == nullptr) {
    *a_pResult = 0;
    return true;
  }
  const int32_t window = Is(a_pName, "Hwnd") ? m_ControlHwnd : m_ParentHwnd;
  std::memcpy(buffer, &window, sizeof window);
  *a_ppBuffer = buffer;
  *a_pResult = 1;
  TraceRead(a_pName, buffer, a_Type, *a_pLength, 1);
  return true;
}

bool CRecWrapper::SetSpecial(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                             int32_t* a_pResult) {
  if (Is(a_pName, "CWRExecute")) {
    // A write leaves the control window in argument 1, where a stub expects
    // a container's handle: such a call answers 0 and runs nothing.
    const CallFrame* frame = m_pWrapper->TopCallFrame();
    const TableFunction stubs[] = {rec_functions::CWRRecCreate,   rec_functions::CWRRecDestroy,
                                   rec_functions::CWRRecSetFocus, rec_functions::CWRRecKillFocus,
                                   rec_functions::CWRRecSave,     rec_functions::CWRRecLoad};
    if (frame == nullptr || std::find(std::begin(stubs), std::end(stubs), frame->function) == std::end(stubs))
      return false;
    m_pWrapper->PopCallFrame();
    *a_pResult = 0;
    return true;
  }
  if (Is(a_pName, "CWRFunction")) return false;
  TraceWrite(a_pName, a_pValue, a_Type, a_Length);
  int32_t number = 0;
  const bool isNumber = NumberValue(a_pValue, a_Type, &number);
  if (IsOneOf(a_pName, {"ColorBackground", "ColorFocus", "ColorReadOnly", "ColorDisabled"})) {
    const int32_t colour = EngineColour(number);
    *a_pResult = isNumber ? WriteThroughTable(a_pName, &colour) : 0;
    return true;
  }
  struct Field {
    const char* name;
    int32_t* field;
  };
  const Field fields[] = {{"Xpos", &m_X},          {"Ypos", &m_Y},           {"Width", &m_Width},
                          {"Height", &m_Height},   {"Hwnd", &m_ControlHwnd}, {"ParentHwnd", &m_ParentHwnd}};
  for (const Field& field : fields) {
    if (!Is(a_pName, field.name)) continue;
    // A window or a coordinate is a whole number: anything else is refused.
    if (isNumber) *field.field = number;
    if (isNumber && Is(a_pName, "Height")) PositionWindow();
    *a_pResult = isNumber ? 1 : 0;
    return true;
  }
  if (Is(a_pName, "ParentCaption") || Is(a_pName, "ParentCoords")) {
    const char* text = TextValue(a_pValue, a_Type);
    if (m_pWrapper != nullptr) {
      const platform::WindowHandle window = Is(a_pName, "ParentCaption") ? CWrapper::FindWindowByCaption(text)
                                                                          : CWrapper::FindWindowByCoords(text);
      m_ParentHwnd = static_cast<int32_t>(window);
    }
    *a_pResult = 1;
    return true;
  }
  *a_pResult = WriteThroughTable(a_pName, a_pValue);
  return true;
}

int32_t CRecWrapper::WriteThroughTable(const char* a_pName, const void* a_pValue) {
  const PendingWrite pending{a_pName, a_pValue};
  int32_t result = m_pWrapper->SetProperty("CWRFunction", "CWRRecSetProperty", "rec", PROPERTY_STRING, -1);
  result = result != 0 && m_pWrapper->SetFunctionArgument(1, m_ControlHwnd) != 0 &&
                   m_pWrapper->SetFunctionArgument(2, reinterpret_cast<intptr_t>(a_pName)) != 0 &&
                   m_pWrapper->SetFunctionArgument(3, reinterpret_cast<intptr_t>(a_pValue)) != 0
               ? 1
               : 0;
  if (result != 0) {
    t_pPendingWrite = &pending;
    result = m_pWrapper->ExecuteFunction() != 0 ? 1 : 0;
    t_pPendingWrite = nullptr;
  }
  if (result == 0) LogTrace("CRecWrapper::SetProperty failed");
  return result;
}

// --- Function-table rows -----------------------------------------------------

namespace rec_functions {

#define REC_STUB(row, member, output) \
  KELVU_DEFINE_WRAPPER_STUB(row, &CWrapper::GetRecWrapper, &CRecWrapper::member, output)
REC_STUB(CWRRecCreate, Create, 2)
REC_STUB(CWRRecDestroy, Destroy, 0)
REC_STUB(CWRRecSetFocus, SetFocus, 0)
REC_STUB(CWRRecKillFocus, KillFocus, 0)
REC_STUB(CWRRecSave, Save, 2)
REC_STUB(CWRRecLoad, Load, 2)
#undef REC_STUB

#define KELVU_ROW_SLOTS g_recSlots
#define KELVU_ROW_ENGINE rec_engine
KELVU_DEFINE_ENGINE_ROW(CWRRecGetProperty, ZubRecGetProperty, 3, false)
KELVU_DEFINE_ENGINE_ROW(CWRRecGetError, ZubRecGetLastError, 1, true)
KELVU_DEFINE_ENGINE_ROW(CWRRecGetErrorText, ZubRecGetLastErrorText, 1, false)
KELVU_DEFINE_ENGINE_ROW(CWRRecGetVersion, ZubRecGetVersion, 1, true)
#undef KELVU_ROW_SLOTS
#undef KELVU_ROW_ENGINE

int32_t CWRRecSetProperty(intptr_t a_1, intptr_t a_2, intptr_t a_3, intptr_t) {
  auto* write = SlotFunction<ZubRecSetProperty_t>(g_recSlots[kZubRecSetProperty]);
  if (write == nullptr) return 0;
  const PendingWrite* pending = t_pPendingWrite;
  const bool own = pending != nullptr && a_2 == reinterpret_cast<intptr_t>(pending->name) &&
                   a_3 == reinterpret_cast<intptr_t>(pending->value);
  return write(static_cast<int32_t>(a_1), own ? pending->name : nullptr, own ? pending->value : nullptr);
}

}  // namespace rec_functions
