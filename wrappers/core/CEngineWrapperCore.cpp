#include "wrappers/core/CEngineWrapperCore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/dispatch/CallFrame.h"
#include "wrappers/core/TraceText.h"

namespace {

void TraceLine(const char* a_pText) {
  if (a_pText != nullptr) LogTrace("%s", a_pText);
}

void TraceEntry(PropertyLine a_Line, const char* a_pClass, const char* a_pOperation, int32_t a_Handle,
                const char* a_pName) {
  if (a_Line == PropertyLine::HandleAndName) {
    LogTrace("+%s::%s(Handle=%ld,Property=\"%s\")", a_pClass, a_pOperation, static_cast<long>(a_Handle),
             OrNull(a_pName));
  } else if (a_Line == PropertyLine::NameOnly) {
    LogTrace("+%s::%s(%s)", a_pClass, a_pOperation, OrNull(a_pName));
  }
}

}  // namespace

namespace {

// How many levels of prefixes write the lines of a read or write of their own.
constexpr size_t kTracedPrefixLevels = 4;

// Parts of names whose values are secrets, lower case.
constexpr const char* kSecretNameParts[] = {"password", "passwort", "kennwort", "passphrase", "secret", "credential"};

bool ContainsIgnoringCase(const char* a_pText, const char* a_pPart) {
  const size_t part = std::strlen(a_pPart);
  for (const char* at = a_pText; *at != '\0'; ++at) {
    size_t i = 0;
    while (i < part && at[i] != '\0' && std::tolower(static_cast<unsigned char>(at[i])) == a_pPart[i]) ++i;
    if (i == part) return true;
  }
  return false;
}

}  // namespace

bool IsSecretProperty(const char* a_pName) {
  if (a_pName == nullptr) return false;
  for (const char* part : kSecretNameParts) {
    if (ContainsIgnoringCase(a_pName, part)) return true;
  }
  return false;
}

bool NumberValue(const void* a_pValue, PropertyType a_Type, int32_t* a_pNumber) {
  if (a_pValue == nullptr || (a_Type != PROPERTY_INT && a_Type != PROPERTY_LONG)) return false;
  std::memcpy(a_pNumber, a_pValue, sizeof(*a_pNumber));
  return true;
}

bool WordValue(const void* a_pValue, PropertyType a_Type, int32_t a_Length, int32_t* a_pWord) {
  if (a_pValue == nullptr || a_Type == PROPERTY_POINTER) return false;
  const size_t held = std::min<size_t>(RealLength(a_pValue, a_Type, a_Length), sizeof(*a_pWord));
  *a_pWord = 0;
  std::memcpy(a_pWord, a_pValue, held);
  return true;
}

const char* TextValue(const void* a_pValue, PropertyType a_Type) {
  return a_Type == PROPERTY_STRING ? static_cast<const char*>(a_pValue) : nullptr;
}

CEngineWrapperCore::CEngineWrapperCore(const WrapperDescription& a_Description) : m_Description(a_Description) {
  if (m_Description.callbacks.table != nullptr) m_CallbackUserdata = 1;
  CLiveWrappers::Add(Userdata());
}

CEngineWrapperCore::~CEngineWrapperCore() {
  CLiveWrappers::Remove(Userdata());
  const WrapperDescription& d = m_Description;
  TraceLine(d.texts.destructorEntry);
  switch (d.switches.freeRule) {
    case FreeRule::WhileOn:
      if (m_UseJobHandle != 0) FreeJob();
      break;
    case FreeRule::Always:
      FreeJob();
      break;
    case FreeRule::ThroughSetProperty:
      // Through the core's own steps: the wrapper's hooks are gone by now.
      if (d.texts.freeLine) LogTrace("gebe %s-Handle %ld frei", d.engineWord, static_cast<long>(m_JobHandle));
      SetProperty("CWRFunction", d.switches.jobFreeFunction, PROPERTY_STRING, 4);
      SetProperty("CWRExecute", &m_JobHandle, PROPERTY_INT, 4);
      break;
    case FreeRule::Never:
      break;
  }
  TraceLine(d.texts.destructorExit);
}

void CEngineWrapperCore::FreeJob() {
  const WrapperDescription& d = m_Description;
  if (d.texts.freeLine) LogTrace("gebe %s-Handle %ld frei", d.engineWord, static_cast<long>(m_JobHandle));
  if (d.engine.jobFree != nullptr) d.engine.jobFree(&m_JobHandle);
}

int32_t CEngineWrapperCore::HandleForTrace() const { return m_pWrapper != nullptr ? m_pWrapper->GetHandle() : 0; }

int32_t CEngineWrapperCore::Initialize(CWrapper* a_pWrapper, int32_t) {
  if (m_Initialized == 1) return 1;
  const WrapperDescription& d = m_Description;
  LogTrace("+%s::Initialize()", d.className);
  m_Initialized = 0;
  m_pWrapper = a_pWrapper;
  platform::LibraryHandle module = nullptr;
  if (!BeforeLoad()) {
  } else if (a_pWrapper == nullptr || !CWrapper::LoadModule(d.moduleIdent, &module)) {
    TraceLine(d.texts.loadFailed);
  } else if (BeforeBind()) {
    // Stops at the first export the library lacks, unless the wrapper takes
    // a library with gaps (their calls answer 0).
    const bool stop = d.switches.stopBindAtMissingExport;
    m_Initialized = 1;
    for (int32_t i = 0; i < d.exportCount && (m_Initialized == 1 || !stop); ++i) {
      void* function = nullptr;
      const bool bound = CWrapper::LoadFunction(d.moduleIdent, d.exports[i].name, &function) && function != nullptr;
      if (bound) d.exports[i].address.store(function, std::memory_order_release);
      if (stop) m_Initialized = bound ? 1 : 0;
    }
    AfterBind();
    if (m_Initialized == 0) {
      TraceLine(d.texts.bindFailed);
    } else if (d.switches.jobForm != JobForm::None) {
      CreateJob();
    }
  }
  LogTrace("-%s::Initialize()", d.className);
  return m_Initialized;
}

void CEngineWrapperCore::CreateJob() {
  const WrapperDescription& d = m_Description;
  const int32_t createExport = d.switches.jobCreateExport;
  if (d.switches.jobForm == JobForm::WhenCreateBound &&
      (createExport < 0 || createExport >= d.exportCount || d.exports[createExport].address.load() == nullptr)) {
    m_UseJobHandle = 0;
    TraceLine(d.texts.noJobForm);
    return;
  }
  m_UseJobHandle = 1;
  const int32_t created = d.engine.jobCreate != nullptr ? d.engine.jobCreate(&m_JobHandle, JobCreateArgument()) : 0;
  if (created != 0 && (m_JobHandle != 0 || !d.switches.jobNeedsHandle)) {
    LogTrace("verwende %s-Handle %ld", d.engineWord, static_cast<long>(m_JobHandle));
  } else {
    // The flag and the handle stay as they are: the destructor's free rule
    // decides what becomes of them, and the next Initialize creates anew.
    TraceLine(d.texts.noJob);
    m_Initialized = 0;
  }
}

const PrefixRule* CEngineWrapperCore::MatchPrefix(const char* a_pName, const char** a_ppRest) const {
  if (IsEmpty(a_pName)) return nullptr;
  for (const PrefixRule* rule = m_Description.prefixes; rule != nullptr && rule->prefix != nullptr; ++rule) {
    if (StartsWith(a_pName, rule->prefix)) {
      *a_ppRest = a_pName + std::strlen(rule->prefix);
      return rule;
    }
  }
  return nullptr;
}

bool CEngineWrapperCore::GetSpecial(const char*, void**, int32_t*, PropertyType, int32_t*) { return false; }

bool CEngineWrapperCore::SetSpecial(const char*, const void*, PropertyType, int32_t, int32_t*) { return false; }

int32_t CEngineWrapperCore::GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength,
                                        PropertyType a_Type) {
  // The rest after a prefix of the wrapper's own is read again by this loop
  // rather than by a nested call, so that a name of any number of prefixes is
  // answered; only the first levels write the lines of a read of their own,
  // each of which shows the whole rest of the name.
  const char* outer[kTracedPrefixLevels];
  size_t depth = 0;
  const char* name = a_pName;
  const char* rest = nullptr;
  int32_t result = 0;
  while ((result = GetOnce(name, a_ppBuffer, a_pLength, a_Type, depth < kTracedPrefixLevels, &rest)),
         rest != nullptr) {
    if (depth < kTracedPrefixLevels) outer[depth] = name;
    ++depth;
    name = rest;
  }
  for (size_t level = std::min(depth, kTracedPrefixLevels); level-- > 0;)
    EndGet(outer[level], result, true, a_ppBuffer);
  return result;
}

void CEngineWrapperCore::EndGet(const char* a_pName, int32_t a_Result, bool a_FailLine, void** a_ppBuffer) {
  const WrapperDescription& d = m_Description;
  if (a_Result == 0) {
    if (a_FailLine) TraceLine(d.texts.getFailed);
    std::free(*a_ppBuffer);
    *a_ppBuffer = nullptr;
  }
  if (d.texts.getExit) LogTrace("-%s::GetProperty(%s)", d.className, OrNull(a_pName));
}

int32_t CEngineWrapperCore::GetOnce(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type,
                                    bool a_Traced, const char** a_ppRest) {
  const WrapperDescription& d = m_Description;
  const PrefixRule* rule = EnterLevel(a_pName, true, a_Traced, a_ppRest);
  *a_ppBuffer = nullptr;
  if (*a_ppRest != nullptr) {
    // Through the container the buffer would be sized anew for the rest.
    if (rule->readIdent != nullptr) *a_pLength = m_pWrapper->GetPropertyBufferSize(*a_ppRest, a_Type);
    return 0;
  }
  if (m_Initialized == 0 && d.texts.notInitialized == nullptr) return 0;
  int32_t result = 1;
  bool failLine = true;
  if (m_Initialized == 0) {
    TraceLine(d.texts.notInitialized);
    result = 0;
  } else if (rule != nullptr) {
    result = m_pWrapper->GetProperty(a_pName + std::strlen(rule->prefix), a_ppBuffer, rule->readIdent, a_pLength,
                                     a_Type);
  } else if (d.switches.refusesEmptyName && IsEmpty(a_pName)) {
    if (d.texts.emptyNameWord != nullptr) {
      LogTrace("%s::GetProperty(a_Property=\"%s\": %s nicht initialisiert oder Funktion nicht gefunden", d.className,
               OrNull(a_pName), d.texts.emptyNameWord);
    }
    result = 0;
    failLine = false;
  } else if (GetSpecial(a_pName, a_ppBuffer, a_pLength, a_Type, &result)) {
  } else if (Is(a_pName, "CWRExecute")) {
    failLine = m_pWrapper->HasCallFrame() || d.texts.noFrameOnGet != nullptr;
    result = ExecuteGet(a_ppBuffer, a_pLength);
  } else {
    result = ReadEngine(a_pName, a_ppBuffer, a_pLength, a_Type);
  }
  EndGet(a_pName, result, failLine, a_ppBuffer);
  return result;
}

const PrefixRule* CEngineWrapperCore::EnterLevel(const char* a_pName, bool a_Read, bool a_Traced,
                                                const char** a_ppRest) {
  const WrapperDescription& d = m_Description;
  const char* rest = nullptr;
  const PrefixRule* rule = m_Initialized != 0 ? MatchPrefix(a_pName, &rest) : nullptr;
  const char* ident = rule == nullptr ? nullptr : a_Read ? rule->readIdent : rule->writeIdent;
  const bool own = rule != nullptr && (ident == nullptr || IsOwnIdent(ident));
  *a_ppRest = own ? rest : nullptr;
  if (a_Traced || !own) {
    TraceEntry(a_Read ? d.texts.getEntry : d.texts.setEntry, d.className, a_Read ? "GetProperty" : "SetProperty",
               HandleForTrace(), a_pName);
  }
  return rule;
}

bool CEngineWrapperCore::IsOwnIdent(const char* a_pIdent) {
  // Sent through the container to this very wrapper, which is initialised:
  // the container would only call it again.
  return m_pWrapper->Serves(a_pIdent, this);
}

int32_t CEngineWrapperCore::SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                        int32_t a_Length) {
  // Prefixes of the wrapper's own are stripped by this loop, as in GetProperty.
  const char* outer[kTracedPrefixLevels];
  size_t depth = 0;
  const char* name = a_pName;
  const char* rest = nullptr;
  int32_t result = 0;
  while ((result = SetOnce(name, a_pValue, a_Type, a_Length, depth < kTracedPrefixLevels, &rest)), rest != nullptr) {
    if (depth < kTracedPrefixLevels) outer[depth] = name;
    ++depth;
    name = rest;
  }
  for (size_t level = std::min(depth, kTracedPrefixLevels); level-- > 0;)
    EndSet(outer[level], result, !m_Description.switches.setFailedOnEngineOnly);
  return result;
}

void CEngineWrapperCore::EndSet(const char* a_pName, int32_t a_Result, bool a_FailLine) {
  const WrapperDescription& d = m_Description;
  if (a_Result == 0 && a_FailLine) TraceLine(d.texts.setFailed);
  if (d.texts.setExit) LogTrace("-%s::SetProperty(%s)", d.className, OrNull(a_pName));
}

int32_t CEngineWrapperCore::SetOnce(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length,
                                    bool a_Traced, const char** a_ppRest) {
  const WrapperDescription& d = m_Description;
  const PrefixRule* rule = EnterLevel(a_pName, false, a_Traced, a_ppRest);
  if (*a_ppRest != nullptr) return 0;
  if (m_Initialized == 0 && d.texts.notInitialized == nullptr) return d.switches.uninitializedWriteResult;
  int32_t result = 1;
  bool failLine = !d.switches.setFailedOnEngineOnly;
  if (m_Initialized == 0) {
    TraceLine(d.texts.notInitialized);
    result = d.switches.uninitializedWriteResult;
  } else if (rule != nullptr) {
    result = m_pWrapper->SetProperty(a_pName + std::strlen(rule->prefix), a_pValue, rule->writeIdent, a_Type, a_Length);
  } else if (d.switches.refusesEmptyName && IsEmpty(a_pName)) {
    result = 0;
    failLine = false;
  } else if (CallbackName(a_pName, a_pValue, a_Type, &result)) {
  } else if (SetSpecial(a_pName, a_pValue, a_Type, a_Length, &result)) {
  } else if (Is(a_pName, "CWRExecute")) {
    result = ExecuteSet(a_pValue, a_Type, a_Length);
  } else if (Is(a_pName, "CWRFunction")) {
    result = SelectByName(a_pValue, a_Type);
  } else {
    result = WriteEngine(a_pName, a_pValue, a_Type, a_Length);
    failLine = true;
  }
  EndSet(a_pName, result, failLine);
  return result;
}

int32_t CEngineWrapperCore::ReadEngine(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength,
                                       PropertyType a_Type) {
  const WrapperDescription& d = m_Description;
  const EngineAccess& engine = d.engine;
  const char* name = EngineName(a_pName);
  const int32_t size = *a_pLength;
  void* buffer = ZeroedResultBuffer(size);
  if (buffer == nullptr) {
    LogError("%s::GetProperty(%s): no memory for %d bytes", d.className, OrNull(a_pName), size);
    return 0;
  }
  const bool job = m_UseJobHandle != 0;
  const int32_t handle = job ? m_JobHandle : PlainEngineHandle();
  engine_call::Read read = job ? engine.jobRead : engine.read;
  engine_call::Error lastError = job ? engine.jobError : engine.lastError;
  int32_t error = 0;
  int32_t result = read != nullptr ? read(handle, name, buffer, std::max(size, 0)) : 0;
  if (lastError != nullptr) lastError(handle, &error);
  if (result == 0 && error == kErrorBufferTooSmall && size < kMaxReadBuffer && d.switches.retryOnBufferTooSmall) {
    // The whole read again, with its own lines, on twice the buffer.
    *a_pLength = DoubledReadBuffer(size);
    if (d.texts.retryLine)
      LogTrace("GetProperty(%s): Rekursiver Aufruf mit neuer Bufferl\xE4nge %i.", OrNull(a_pName), *a_pLength);
    std::free(buffer);
    result = GetProperty(a_pName, a_ppBuffer, a_pLength, a_Type);
  } else {
    *a_ppBuffer = buffer;
  }
  TraceRead(name, *a_ppBuffer, a_Type, *a_pLength, result);
  return result;
}

void CEngineWrapperCore::TraceRead(const char* a_pName, const void* a_pBuffer, PropertyType a_Type, int32_t a_Length,
                                   int32_t a_Result) {
  // Without a log the lines go nowhere: a job need not look for secrets.
  if (!LogIsOn()) return;
  // A secret's line is the container's, which shows no value.
  if (!IsSecretProperty(a_pName)) {
    TraceEngineRead(a_pName, a_pBuffer, a_Type, a_Length, a_Result);
  } else if (m_pWrapper != nullptr) {
    m_pWrapper->TraceGetProperty(a_pName, a_pBuffer, a_Type, a_Length, a_Result);
  }
}

void CEngineWrapperCore::TraceWrite(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                    int32_t a_Length) {
  if (!LogIsOn()) return;
  if (!IsSecretProperty(a_pName)) {
    TraceEngineWrite(a_pName, a_pValue, a_Type, a_Length);
  } else if (m_pWrapper != nullptr) {
    m_pWrapper->TraceSetProperty(a_pName, a_pValue, a_Type, a_Length);
  }
}

void CEngineWrapperCore::TraceEngineRead(const char* a_pName, const void* a_pBuffer, PropertyType a_Type,
                                         int32_t a_Length, int32_t a_Result) {
  if (m_pWrapper != nullptr) m_pWrapper->TraceGetProperty(a_pName, a_pBuffer, a_Type, a_Length, a_Result);
}

void CEngineWrapperCore::TraceEngineWrite(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                          int32_t a_Length) {
  if (m_pWrapper != nullptr) m_pWrapper->TraceSetProperty(a_pName, a_pValue, a_Type, a_Length);
}

int32_t CEngineWrapperCore::WriteEngine(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                        int32_t a_Length) {
  if (RefusesClientWrite(a_pName)) return 0;
  const EngineAccess& engine = m_Description.engine;
  const char* name = EngineName(a_pName);
  TraceWrite(name, a_pValue, a_Type, a_Length);
  const bool job = m_UseJobHandle != 0;
  engine_call::Write write = job ? engine.jobWrite : engine.write;
  if (write == nullptr) return 0;
  return write(job ? m_JobHandle : PlainEngineHandle(), name, a_pValue, RealLength(a_pValue, a_Type, a_Length));
}

int32_t CEngineWrapperCore::WriteInternal(const char* a_pName, const void* a_pValue, PropertyType a_Type,
                                          int32_t a_Length) {
  ++m_InternalWrites;
  const int32_t result = SetProperty(a_pName, a_pValue, a_Type, a_Length);
  --m_InternalWrites;
  return result;
}

int32_t CEngineWrapperCore::ExecuteGet(void** a_ppBuffer, int32_t* a_pLength) {
  if (m_pWrapper == nullptr) return 0;
  const RemoteCallRules rules{m_Description.switches.containerOnRemoteGet, m_Description.texts.noFrameOnGet};
  return RemoteCallGet(*m_pWrapper, rules, a_ppBuffer, a_pLength);
}

int32_t CEngineWrapperCore::ExecuteSet(const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  if (m_pWrapper == nullptr) return 0;
  const RemoteCallRules rules{m_Description.switches.containerOnRemoteSet, m_Description.texts.noFrameOnSet};
  return RemoteCallSet(*m_pWrapper, rules, a_pValue, a_Type, a_Length);
}

int32_t CEngineWrapperCore::SelectByName(const void* a_pValue, PropertyType a_Type) {
  if (a_pValue != nullptr && a_Type != PROPERTY_STRING) {
    LogError("%s::SetProperty(CWRFunction): the function name must be a text", m_Description.className);
    return 0;
  }
  const WrapperDescription& d = m_Description;
  const FunctionLines& lines = d.texts.function;
  const char* name = a_pValue != nullptr ? static_cast<const char*>(a_pValue) : "";
  if (lines.before)
    LogTrace("SetProperty(Handle=%ld,Property=\"%s\",Value=\"%s\")", static_cast<long>(HandleForTrace()), "Function",
             name);
  if (m_UseJobHandle != 0 && StartsWithAny(name, d.twinPrefixes)) {
    for (const JobTwin* row = d.twins; row != nullptr && row->name != nullptr; ++row) {
      if (std::strcmp(row->name, name) == 0) return SetProperty("CWRFunction", row->twin, PROPERTY_STRING, 0);
    }
  }
  // Without a frame of its own the selection would overwrite a pending one.
  if (!m_pWrapper->PushCallFrame() || m_pWrapper->SelectFunction(name) == 0) {
    if (lines.failures) LogTrace("Funktion konnte nicht gesetzt werden");
    return 0;
  }
  if (lines.jobHandle) LogTrace("verwende Jobhandle %ld", static_cast<long>(m_JobHandle));
  const int32_t result = AfterSelect(name);
  if (lines.classOnSuccess) {
    LogTrace("%s::SetProperty(Handle=%d,Property=\"%s\",Value=\"%s\")", d.className, HandleForTrace(), "CWRFunction",
             name);
  }
  if (lines.frame) LogTrace("Funktion %s = %p", name, static_cast<const void*>(m_pWrapper->TopCallFrame()));
  return result;
}

int32_t CEngineWrapperCore::AfterSelect(const char* a_pFunction) {
  if (m_UseJobHandle == 0 || !StartsWithAny(a_pFunction, m_Description.jobPrefixes)) return 1;
  const int32_t result = m_pWrapper->SetFunctionArgument(1, m_JobHandle);
  if (result == 0 && m_Description.texts.function.failures) LogTrace("Jobhandle konnte nicht gesetzt werden");
  return result;
}
