#include "wrappers/CEngineWrapperCore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "transport/Log.h"
#include "wrappers/CWrapper.h"
#include "wrappers/CallFrame.h"
#include "wrappers/TraceText.h"

namespace {

constexpr int32_t kErrorBufferTooSmall = 47;
// The largest result buffer a read retries with (256 MiB).
constexpr int32_t kMaxReadBuffer = 0x10000000;
// Result buffers get this much zeroed room beyond their size, so that a
// callee that writes its fixed-size word never runs past them.
constexpr size_t kBufferSlack = sizeof(int64_t);

bool StartsWith(const char* a_pText, const char* a_pPrefix) {
  return a_pText != nullptr && std::strncmp(a_pText, a_pPrefix, std::strlen(a_pPrefix)) == 0;
}

bool StartsWithAny(const char* a_pText, const char* const* a_pPrefixes) {
  for (const char* const* prefix = a_pPrefixes; prefix != nullptr && *prefix != nullptr; ++prefix) {
    if (StartsWith(a_pText, *prefix)) return true;
  }
  return false;
}

bool SameIgnoringCase(const char* a_pLeft, const char* a_pRight) {
  for (; *a_pLeft != '\0' && *a_pRight != '\0'; ++a_pLeft, ++a_pRight) {
    if (std::tolower(static_cast<unsigned char>(*a_pLeft)) != std::tolower(static_cast<unsigned char>(*a_pRight))) {
      return false;
    }
  }
  return *a_pLeft == *a_pRight;
}

void* ZeroedBuffer(int32_t a_Size) { return std::calloc(static_cast<size_t>(std::max(a_Size, 0)) + kBufferSlack, 1); }

// The bytes a value really occupies: what reaches an engine or a callee as
// its length in place of the dispatcher's -1. 0 means no room.
int32_t RealLength(const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  if (a_pValue == nullptr) return 0;
  switch (a_Type) {
    case PROPERTY_STRING:
      return static_cast<int32_t>(std::min<size_t>(std::strlen(static_cast<const char*>(a_pValue)) + 1, INT32_MAX));
    case PROPERTY_INT:
    case PROPERTY_LONG:
      return sizeof(int32_t);
    case PROPERTY_BYTEARRAY:
      return std::max(a_Length, 0);
    default:
      return 0;
  }
}

}  // namespace

// Takes the number only from the two whole-number types and leaves *a_pNumber alone otherwise.
// memcpy makes no demand on the alignment of a_pValue.
bool NumberValue(const void* a_pValue, PropertyType a_Type, int32_t* a_pNumber) {
  if (a_pValue == nullptr || (a_Type != PROPERTY_INT && a_Type != PROPERTY_LONG)) return false;
  std::memcpy(a_pNumber, a_pValue, sizeof(*a_pNumber));
  return true;
}

const char* TextValue(const void* a_pValue, PropertyType a_Type) {
  return a_Type == PROPERTY_STRING ? static_cast<const char*>(a_pValue) : nullptr;
}

CEngineWrapperCore::CEngineWrapperCore(const WrapperDescription& a_Description) : m_Description(a_Description) {
  if (m_Description.callbacks != nullptr) m_CallbackUserdata = 1;
  TrackLive(Userdata(), true);
}

CEngineWrapperCore::~CEngineWrapperCore() {
  TrackLive(Userdata(), false);
  const char* name = m_Description.className;
  LogTrace("+%s::~%s()", name, name);
  if (m_UseJobHandle != 0) {
    LogTrace("gebe %s-Handle %ld frei", m_Description.engineWord, static_cast<long>(m_JobHandle));
    if (auto* jobFree = SlotFunction<engine_shape::JobFree>(*m_Description.engine.jobFree)) jobFree(&m_JobHandle);
  }
  LogTrace("-%s()::~%s()", name, name);
}

long CEngineWrapperCore::HandleForTrace() const { return m_pWrapper != nullptr ? m_pWrapper->GetHandle() : 0; }

int32_t CEngineWrapperCore::Initialize(CWrapper* a_pWrapper, int32_t) {
  if (m_Initialized == 1) return 1;
  const WrapperDescription& d = m_Description;
  LogTrace("+%s::Initialize()", d.className);
  m_Initialized = 0;
  m_pWrapper = a_pWrapper;
  platform::LibraryHandle module = nullptr;
  if (a_pWrapper == nullptr || !CWrapper::LoadModule(d.moduleIdent, &module)) {
    LogTrace("can't load dll, wrapper still uninitialized");
  } else {
    // Stops at the first export the library lacks, unless the wrapper takes
    // a library with gaps (their thunks answer 0).
    const bool stop = d.switches.stopBindAtMissingExport;
    m_Initialized = 1;
    for (int32_t i = 0; i < d.exportCount && (m_Initialized == 1 || !stop); ++i) {
      void* function = nullptr;
      const bool bound = CWrapper::LoadFunction(d.moduleIdent, d.exports[i].name, &function) && function != nullptr;
      if (bound) d.exports[i].address.store(function, std::memory_order_release);
      if (stop) m_Initialized = bound ? 1 : 0;
    }
    AfterBind();
    if (m_Initialized == 1 && d.jobInterface) {
      m_UseJobHandle = 1;
      auto* jobCreate = SlotFunction<engine_shape::JobCreate>(*d.engine.jobCreate);
      if (jobCreate != nullptr && jobCreate(&m_JobHandle, 0) != 0 && m_JobHandle != 0) {
        LogTrace("verwende %s-Handle %ld", d.engineWord, static_cast<long>(m_JobHandle));
      } else {
        LogTrace("%s", d.textNoJob);
        m_Initialized = 0;
        m_UseJobHandle = 0;
        m_JobHandle = 0;
      }
    }
    if (m_Initialized == 0) LogTrace("%s", d.textBindFailed);
  }
  LogTrace("-%s::Initialize()", d.className);
  return m_Initialized;
}

const PrefixRule* CEngineWrapperCore::MatchPrefix(const char* a_pName, const char** a_ppRest) const {
  if (a_pName == nullptr || *a_pName == '\0') return nullptr;
  for (const PrefixRule* rule = m_Description.prefixes; rule != nullptr && rule->prefix != nullptr; ++rule) {
    if (StartsWith(a_pName, rule->prefix)) {
      *a_ppRest = a_pName + std::strlen(rule->prefix);
      return rule;
    }
  }
  return nullptr;
}

// Hook for a wrapper's own names. Returning true claims the name, with the answer in the last
// argument; the core claims none, so the name goes on to the next step.
bool CEngineWrapperCore::GetSpecial(const char*, void**, int32_t*, PropertyType, int32_t*) { return false; }

bool CEngineWrapperCore::SetSpecial(const char*, const void*, PropertyType, int32_t, int32_t*) { return false; }

int32_t CEngineWrapperCore::GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength,
                                        PropertyType a_Type) {
  const char* className = m_Description.className;
  const bool trace = m_Description.switches.traceEntryExit;
  if (trace) LogTrace("+%s::GetProperty(Handle=%ld,Property=\"%s\")", className, HandleForTrace(), OrNull(a_pName));
  *a_ppBuffer = nullptr;
  int32_t result = 1;
  const char* rest = nullptr;
  const PrefixRule* rule = nullptr;
  if (m_Initialized == 0) {
    LogTrace("%s", m_Description.textNotInitialized);
    result = 0;
  } else if ((rule = MatchPrefix(a_pName, &rest)) != nullptr) {
    result = rule->readIdent != nullptr ? m_pWrapper->GetProperty(rest, a_ppBuffer, rule->readIdent, a_pLength, a_Type)
                                        : GetProperty(rest, a_ppBuffer, a_pLength, a_Type);
  } else if (GetSpecial(a_pName, a_ppBuffer, a_pLength, a_Type, &result)) {
  } else if (Is(a_pName, "CWRExecute")) {
    result = ExecuteGet(a_ppBuffer, a_pLength);
  } else {
    result = ReadEngine(a_pName, a_ppBuffer, a_pLength, a_Type);
  }
  if (result == 0) {
    LogTrace("GetProperty failed");
    std::free(*a_ppBuffer);
    *a_ppBuffer = nullptr;
  }
  if (trace) LogTrace("-%s::GetProperty(%s)", className, OrNull(a_pName));
  return result;
}

int32_t CEngineWrapperCore::SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                        int32_t a_Length) {
  const char* className = m_Description.className;
  const bool trace = m_Description.switches.traceEntryExit;
  if (trace) LogTrace("+%s::SetProperty(Handle=%ld,Property=\"%s\")", className, HandleForTrace(), OrNull(a_pName));
  const bool callbacks = m_Description.callbacks != nullptr;
  int32_t result = 1;
  const char* rest = nullptr;
  const PrefixRule* rule = nullptr;
  if (m_Initialized == 0) {
    LogTrace("%s", m_Description.textNotInitialized);
    result = m_Description.switches.uninitializedWriteResult;
  } else if ((rule = MatchPrefix(a_pName, &rest)) != nullptr) {
    result = rule->writeIdent != nullptr ? m_pWrapper->SetProperty(rest, a_pValue, rule->writeIdent, a_Type, a_Length)
                                         : SetProperty(rest, a_pValue, a_Type, a_Length);
  } else if (callbacks && (Is(a_pName, "ActivateCallback") || Is(a_pName, "DeactivateCallback"))) {
    result = SwitchCallback(a_pValue, a_Type, Is(a_pName, "ActivateCallback"));
  } else if (callbacks && Is(a_pName, "CallbackUserdata")) {
    result = SetCallbackUserdata(a_pValue, a_Type);
  } else if (SetSpecial(a_pName, a_pValue, a_Type, a_Length, &result)) {
  } else if (Is(a_pName, "CWRExecute")) {
    result = ExecuteSet(a_pValue, a_Type, a_Length);
  } else if (Is(a_pName, "CWRFunction")) {
    result = SelectByName(a_pValue, a_Type);
  } else {
    result = WriteEngine(a_pName, a_pValue, a_Type, a_Length);
  }
  if (result == 0) LogTrace("SetProperty failed");
  if (trace) LogTrace("-%s::SetProperty(%s)", className, OrNull(a_pName));
  return result;
}

int32_t CEngineWrapperCore::ReadEngine(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength,
                                       PropertyType a_Type) {
  const EngineAccess& engine = m_Description.engine;
  const char* name = EngineName(a_pName);
  int32_t size = *a_pLength;
  for (;;) {
    void* buffer = ZeroedBuffer(size);
    if (buffer == nullptr) {
      LogError("%s::GetProperty(%s): no memory for %d bytes", m_Description.className, OrNull(a_pName), size);
      return 0;
    }
    int32_t error = 0;
    int32_t result = 0;
    if (m_UseJobHandle != 0) {
      if (auto* read = SlotFunction<engine_shape::JobGetProperty>(*engine.jobGetProperty)) {
        result = read(m_JobHandle, name, buffer, std::max(size, 0));
      }
      if (auto* lastError = SlotFunction<engine_shape::JobGetError>(*engine.jobGetError)) lastError(m_JobHandle, &error);
    } else {
      if (auto* read = SlotFunction<engine_shape::GetProperty>(*engine.getProperty)) {
        result = read(name, buffer, std::max(size, 0));
      }
      if (auto* lastError = SlotFunction<engine_shape::GetLastError>(*engine.getLastError)) lastError(&error);
    }
    if (result == 0 && error == kErrorBufferTooSmall && size < kMaxReadBuffer &&
        m_Description.switches.retryOnBufferTooSmall) {
      // Capped, so that a size that is no power of two cannot pass the cap.
      size = std::min(std::max(size, 1) * 2, kMaxReadBuffer);
      LogTrace("GetProperty(%s): Rekursiver Aufruf mit neuer Bufferlänge %i.", OrNull(a_pName), size);
      std::free(buffer);
      continue;
    }
    *a_ppBuffer = buffer;
    *a_pLength = size;
    if (m_pWrapper != nullptr) m_pWrapper->TraceGetProperty(name, buffer, a_Type, size, result);
    return result;
  }
}

bool CEngineWrapperCore::RefusesClientWrite(const char* a_pName) const {
  if (m_InternalWrites != 0 || a_pName == nullptr) return false;
  const char* name = EngineName(a_pName);
  for (const CallbackEntry* row = m_Description.callbacks; row != nullptr && row->propertyName != nullptr; ++row) {
    // Case-blind: an engine that reads names so must not be reached either.
    if (SameIgnoringCase(name, EngineName(row->engineProperty)) ||
        SameIgnoringCase(name, EngineName(row->engineUserdataProperty))) {
      LogError("%s::SetProperty(%s): callback addresses and user data are set by the wrapper only",
               m_Description.className, a_pName);
      return true;
    }
  }
  return false;
}

int32_t CEngineWrapperCore::WriteEngine(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                        int32_t a_Length) {
  if (RefusesClientWrite(a_pName)) return 0;
  const EngineAccess& engine = m_Description.engine;
  const char* name = EngineName(a_pName);
  if (m_pWrapper != nullptr) m_pWrapper->TraceSetProperty(name, a_pValue, a_Type, a_Length);
  if (m_UseJobHandle != 0) {
    auto* write = SlotFunction<engine_shape::JobSetProperty>(*engine.jobSetProperty);
    return write != nullptr ? write(m_JobHandle, name, a_pValue, RealLength(a_pValue, a_Type, a_Length)) : 0;
  }
  auto* write = SlotFunction<engine_shape::SetProperty>(*engine.setProperty);
  return write != nullptr ? write(name, a_pValue) : 0;
}

// A count and not a flag, so that an internal write inside another does not bring the refusal back
// too early. The write takes the whole way through SetProperty, with prefixes and hooks.
int32_t CEngineWrapperCore::WriteInternal(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                          int32_t a_Length) {
  ++m_InternalWrites;
  const int32_t result = SetProperty(a_pName, a_pValue, a_Type, a_Length);
  --m_InternalWrites;
  return result;
}

const CallFrame* CEngineWrapperCore::PendingFrame() const {
  if (m_pWrapper == nullptr || !m_pWrapper->HasCallFrame()) {
    LogTrace("keine Funktion für Execute()");
    return nullptr;
  }
  return m_pWrapper->TopCallFrame();
}

int32_t CEngineWrapperCore::RunPendingFrame(bool a_OutputPlaced, int32_t a_Length) {
  const CallFrame* frame = m_pWrapper->TopCallFrame();
  bool placed = a_OutputPlaced;
  if (placed && frame->lengthArgIndex > 0) {
    placed = m_pWrapper->SetFunctionArgument(frame->lengthArgIndex, a_Length) != 0;
  }
  if (!placed) {
    m_pWrapper->PopCallFrame();
    return 0;
  }
  return m_pWrapper->ExecuteFunction() != 0 ? 1 : 0;
}

int32_t CEngineWrapperCore::ExecuteGet(void** a_ppBuffer, int32_t* a_pLength) {
  const CallFrame* frame = PendingFrame();
  if (frame == nullptr) return 0;
  const int32_t size = std::max(*a_pLength, 0);
  void* buffer = ZeroedBuffer(size);
  *a_ppBuffer = buffer;
  const bool placed = buffer != nullptr && m_pWrapper->SetFunctionArgument(frame->outputArgIndex,
                                                                           reinterpret_cast<intptr_t>(buffer)) != 0;
  return RunPendingFrame(placed, size);
}

int32_t CEngineWrapperCore::ExecuteSet(const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  const CallFrame* frame = PendingFrame();
  if (frame == nullptr) return 0;
  const intptr_t value = reinterpret_cast<intptr_t>(a_pValue);
  // A pointer value is the client's own number: only what was handed out.
  const bool placed = a_Type == PROPERTY_POINTER
                          ? m_pWrapper->SetClientPointerArgument(frame->outputArgIndex, value) != 0
                          : m_pWrapper->SetFunctionArgument(frame->outputArgIndex, value) != 0;
  // A text's length is counted only for a function that takes one.
  return RunPendingFrame(placed, frame->lengthArgIndex > 0 ? RealLength(a_pValue, a_Type, a_Length) : 0);
}

int32_t CEngineWrapperCore::SelectByName(const void* a_pValue, PropertyType a_Type) {
  if (a_pValue != nullptr && a_Type != PROPERTY_STRING) {
    LogError("%s::SetProperty(CWRFunction): the function name must be a text", m_Description.className);
    return 0;
  }
  const WrapperDescription& d = m_Description;
  const char* name = a_pValue != nullptr ? static_cast<const char*>(a_pValue) : "";
  LogTrace("SetProperty(Handle=%ld,Property=\"%s\",Value=\"%s\")", HandleForTrace(), "Function", name);
  if (m_UseJobHandle != 0 && StartsWithAny(name, d.twinPrefixes)) {
    for (const JobTwin* row = d.twins; row != nullptr && row->name != nullptr; ++row) {
      if (std::strcmp(row->name, name) == 0) return SetProperty("CWRFunction", row->twin, PROPERTY_STRING, 0);
    }
  }
  // Without a frame of its own the selection would overwrite a pending one.
  if (!m_pWrapper->PushCallFrame() || m_pWrapper->SelectFunction(name) == 0) {
    LogTrace("Funktion konnte nicht gesetzt werden");
    return 0;
  }
  LogTrace("verwende Jobhandle %ld", static_cast<long>(m_JobHandle));
  int32_t result = 1;
  if (m_UseJobHandle != 0 && StartsWithAny(name, d.jobPrefixes)) {
    result = m_pWrapper->SetFunctionArgument(1, m_JobHandle);
    if (result == 0) LogTrace("Jobhandle konnte nicht gesetzt werden");
  }
  LogTrace("Funktion %s = %p", name, static_cast<const void*>(m_pWrapper->TopCallFrame()));
  return result;
}

