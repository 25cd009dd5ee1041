/*
 * Gathers property writes into an argument array and runs the merge engine on it as if it were a
 * command-line program. Initialize loads the module, binds its three functions and puts the
 * program name in slot 0; SetProperty then appends one argument per property, and Execute passes
 * the array on, keeps the error and cuts the array back to the program name. "CWRFunction" and
 * "CWRExecute" take another path, selecting and calling a function by name through the container.
 * The wrapper owns the array and its strings, and slots beyond the used ones stay null.
 */
#include "wrappers/merge/CMergeWrapper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "transport/Log.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/RemoteCall.h"
#include "wrappers/core/TraceText.h"
#include "wrappers/core/WrapperStub.h"

using namespace merge_engine;

namespace {

constexpr int32_t kFirstCapacity = 128;
constexpr char kProgram[] = "zubmerge";
constexpr char kMergeFailed[] = "Fehler beim Mischen";
const char* const kPrefixes[] = {"CMG", nullptr};

const RemoteCallRules kRemoteCall{true, nullptr};

}  // namespace

CMergeWrapper::CMergeWrapper() = default;

CMergeWrapper::~CMergeWrapper() {
  LogTrace("+CMergeWrapper::~CMergeWrapper()");
  FreeArgs();
  LogTrace("-CMergeWrapper()::~CMergeWrapper()");
}

// Runs over the whole capacity, not just the used slots; free accepts the null ones. Since pointer
// and counts are reset, calling it again does nothing.
void CMergeWrapper::FreeArgs() {
  for (int32_t i = 0; m_Args != nullptr && i < m_ArgCapacity; ++i) std::free(m_Args[i]);
  std::free(m_Args);
  m_Args = nullptr;
  m_ArgCapacity = 0;
  m_ArgCount = 0;
}

int32_t CMergeWrapper::Initialize(CWrapper* a_pWrapper, int32_t) {
  // A wrapper that is already initialised keeps its container and its arguments, whatever
  // a_pWrapper is now.
  if (m_Initialized == 1) return 1;
  LogTrace("+CMergeWrapper::Initialize()");
  // An earlier Initialize that failed has freed its array already.
  FreeArgs();
  m_pfnGetVersion = nullptr;
  m_pfnMerge = nullptr;
  m_pfnGetVersionText = nullptr;
  m_LastError = 0;
  m_Initialized = 0;
  m_pWrapper = a_pWrapper;
  m_Args = static_cast<char**>(std::calloc(kFirstCapacity, sizeof(char*)));
  platform::LibraryHandle module = nullptr;
  if (m_Args == nullptr) {
    LogError("CMergeWrapper::Initialize: no memory for the argument array");
  } else if (a_pWrapper == nullptr || !CWrapper::LoadModule("merge", &module)) {
    LogTrace("can't load dll, wrapper still uninitialized");
  } else {
    // The capacity is set only once the module is loaded. If loading fails it is still 0, so
    // FreeArgs releases the array without looking into its slots.
    m_ArgCapacity = kFirstCapacity;
    m_Args[0] = CopyText(kProgram);
    m_ArgCount = m_Args[0] != nullptr ? 1 : 0;
    auto bind = [](const char* a_pExport, auto** a_ppFunction) {
      return CWrapper::BindFunction("merge", a_pExport, a_ppFunction);
    };
    // The chain stops at the first failure, and one missing function leaves the whole wrapper
    // uninitialised. The methods test m_Initialized first, so pointers bound before the failure
    // are not used.
    m_Initialized = m_ArgCount == 1 && bind("zubmerge", &m_pfnMerge) && bind("GetMergeVersion", &m_pfnGetVersion) &&
                            bind("ZubMergeGetVersionText", &m_pfnGetVersionText)
                        ? 1
                        : 0;
    if (m_Initialized == 0) LogTrace("Merge wrapper was not initialized");
  }
  // A wrapper that stays uninitialised keeps no argument array: the next
  // access makes a new one.
  if (m_Initialized == 0) FreeArgs();
  LogTrace("-CMergeWrapper::Initialize()");
  return m_Initialized;
}

// Slots from 1 on must be empty beforehand, as ClearArgs sees to: the count drops to 1 and the
// next AppendArg writes slot 1 without freeing what is there. If the copy fails, slot 0 is null
// and the count is 0.
void CMergeWrapper::InitFirstArg() {
  if (m_Initialized == 0) return;
  LogTrace("+CMergeWrapper::InitFirstArg()");
  std::free(m_Args[0]);
  m_Args[0] = CopyText(kProgram);
  m_ArgCount = m_Args[0] != nullptr ? 1 : 0;
  LogTrace("-CMergeWrapper::InitFirstArg()");
}

void CMergeWrapper::ClearArgs() {
  if (m_Initialized == 0) return;
  LogTrace("+CMergeWrapper::ClearArgs()");
  // The slots are set to null because InitFirstArg frees slot 0 again, which would otherwise be a
  // second free of the same string. An array that has grown keeps its size.
  for (int32_t i = 0; i < m_ArgCapacity; ++i) {
    std::free(m_Args[i]);
    m_Args[i] = nullptr;
  }
  m_ArgCount = 0;
  InitFirstArg();
  LogTrace("-CMergeWrapper::ClearArgs()");
}

// Name and value become one argument with nothing between them: "Copies" and "3" give "Copies3". A
// null value counts as empty. False means that nothing was added and the arguments gathered so far
// still stand.
bool CMergeWrapper::AppendArg(const char* a_pName, const char* a_pValue) {
  const size_t nameLength = std::strlen(a_pName);
  const size_t valueLength = a_pValue != nullptr ? std::strlen(a_pValue) : 0;
  if (nameLength > INT32_MAX || valueLength > INT32_MAX - nameLength - 1) return false;
  // A full array doubles, from 128 to 256 slots at first. Only the pointers move; the strings stay
  // where they are. The new array is in hand before the old one is freed, so a failed allocation
  // loses nothing, and calloc keeps the unused slots null.
  if (m_ArgCount == m_ArgCapacity) {
    if (m_ArgCapacity > INT32_MAX / 2) return false;
    const int32_t capacity = m_ArgCapacity * 2;
    char** args = static_cast<char**>(std::calloc(static_cast<size_t>(capacity), sizeof(char*)));
    if (args == nullptr) return false;
    std::memcpy(args, m_Args, static_cast<size_t>(m_ArgCount) * sizeof(char*));
    std::free(m_Args);
    m_Args = args;
    m_ArgCapacity = capacity;
  }
  char* arg = static_cast<char*>(std::malloc(nameLength + valueLength + 1));
  if (arg == nullptr) return false;
  std::memcpy(arg, a_pName, nameLength);
  if (valueLength > 0) std::memcpy(arg + nameLength, a_pValue, valueLength);
  arg[nameLength + valueLength] = '\0';
  m_Args[m_ArgCount++] = arg;
  return true;
}

int32_t CMergeWrapper::Execute() {
  if (m_Initialized == 0) return 0;
  LogTrace("+CMergeWrapper::Execute()");
  if (m_pfnMerge != nullptr) {
    // The engine's return value is the error number, with 0 for success.
    m_LastError = m_pfnMerge(m_ArgCount, m_Args);
    std::strcpy(m_LastErrorText, m_LastError != 0 ? kMergeFailed : "");
    // The arguments are used up by a failed merge as well, so a caller who tries again must set
    // them all anew.
    ClearArgs();
  } else {
    m_LastError = -1;
  }
  const int32_t result = m_LastError == 0 ? 1 : 0;
  LogTrace("-CMergeWrapper::Execute return=%d", result);
  return result;
}

// Reading doesn't reset the error: it stands until the next Execute or a new initialisation.
int32_t CMergeWrapper::GetLastError(int32_t* a_pError) {
  if (m_Initialized == 0 || a_pError == nullptr) return 0;
  *a_pError = m_LastError;
  LogTrace("CMergeWrapper::GetLastError() Error=%ld", static_cast<long>(m_LastError));
  return 1;
}

int32_t CMergeWrapper::GetLastErrorText(char* a_pBuffer, int32_t a_Length) {
  // Without room for the terminator nothing is written.
  if (m_Initialized == 0 || a_pBuffer == nullptr || a_Length <= 0) return 0;
  // A text that doesn't fit is cut and the call still returns 1: with a length of 8, "Fehler beim
  // Mischen" becomes "Fehler " and a terminator.
  const size_t used = std::min(std::strlen(m_LastErrorText), static_cast<size_t>(a_Length) - 1);
  std::memcpy(a_pBuffer, m_LastErrorText, used);
  a_pBuffer[used] = '\0';
  LogTrace("CMergeWrapper::GetLastErrorText Errortext=%s", a_pBuffer);
  return 1;
}

int32_t CMergeWrapper::GetMergeVersion(int32_t* a_pVersion) {
  if (m_Initialized == 0 || a_pVersion == nullptr) return 0;
  *a_pVersion = m_pfnGetVersion != nullptr ? m_pfnGetVersion() : 0;
  LogTrace("CMergeWrapper::GetMergeVersion() Version=%ld", static_cast<long>(*a_pVersion));
  // A version of 0 or less is still written to the caller but reported as a failure.
  return *a_pVersion > 0 ? 1 : 0;
}

int32_t CMergeWrapper::GetMergeVersionText(char* a_pBuffer, int32_t a_Length) {
  if (m_Initialized == 0 || a_pBuffer == nullptr || a_Length <= 0) return 0;
  if (m_pfnGetVersionText != nullptr) m_pfnGetVersionText(a_pBuffer, a_Length);
  // The engine's text is shown as far as its buffer reaches.
  LogTrace("CMergeWrapper::GetMergeVersionText() Version=%.*s", static_cast<int>(strnlen(a_pBuffer, a_Length)),
           a_pBuffer);
  return 1;
}

int32_t CMergeWrapper::GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType a_Type) {
  *a_ppBuffer = nullptr;
  if (m_Initialized == 0) return 0;
  a_pName = StripPrefixes(a_pName, kPrefixes);
  if (IsEmpty(a_pName)) {
    LogTrace("CMergeWrapper::GetProperty(a_Property=\"%s\": Merge-Wrapper nicht initialisiert oder Funktion nicht "
             "gefunden",
             OrNull(a_pName));
    return 0;
  }
  if (!Is(a_pName, "CWRExecute")) {
    LogTrace("CMergeWrapper::GetProperty failed");
    return 0;
  }
  // The frame comes from an earlier write of "CWRFunction"; without one there is no function to
  // run.
  if (!m_pWrapper->HasCallFrame()) return 0;
  int32_t result = RemoteCallGet(*m_pWrapper, kRemoteCall, a_ppBuffer, a_pLength);
  int32_t error = 0;
  // The called function failed for want of room, so the read is repeated with a larger buffer. The
  // old one is freed first because the repeated call starts by setting the pointer to null. The
  // repeats end once the length reaches kMaxReadBuffer or another result comes back.
  if (result == 0 && GetLastError(&error) != 0 && error == kErrorBufferTooSmall && *a_pLength < kMaxReadBuffer) {
    *a_pLength = DoubledReadBuffer(*a_pLength);
    std::free(*a_ppBuffer);
    *a_ppBuffer = nullptr;
    return GetProperty(a_pName, a_ppBuffer, a_pLength, a_Type);
  }
  // After a failure the caller gets a null pointer and has nothing to free.
  if (result == 0) {
    std::free(*a_ppBuffer);
    *a_ppBuffer = nullptr;
  }
  return result;
}

int32_t CMergeWrapper::SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  if (m_Initialized == 0) return 0;
  a_pName = StripPrefixes(a_pName, kPrefixes);
  // The name is captured after the prefix is gone, so the trace shows it stripped.
  auto refuse = [a_pName] {
    LogTrace("CMergeWrapper::SetProperty(Property=\"%s\": Merge-Wrapper nicht initialisiert oder Funktion nicht "
             "gefunden",
             OrNull(a_pName));
    return 0;
  };
  if (IsEmpty(a_pName) || (a_Type != PROPERTY_STRING && a_Type != PROPERTY_INT)) return refuse();
  const int32_t handle = m_pWrapper->GetHandle();
  if (Is(a_pName, "CWRExecute")) {
    if (!m_pWrapper->HasCallFrame()) return 0;
    return RemoteCallSet(*m_pWrapper, kRemoteCall, a_pValue, a_Type, a_Length);
  }
  const char* text = TextValue(a_pValue, a_Type);
  if (Is(a_pName, "CWRFunction")) {
    // The order matters: a missing text is refused before a frame is pushed, and the function is
    // selected only once the frame is there.
    if (text == nullptr || !m_pWrapper->PushCallFrame() || m_pWrapper->SelectFunction(text) == 0) return refuse();
    LogTrace("CMergeWrapper::SetProperty(Handle=%d,Property=\"%s\",Value=\"%s\")", handle, a_pName, text);
    return 1;
  }
  int32_t number = 0;
  if (NumberValue(a_pValue, a_Type, &number)) {
    // Zero means the switch is off, so nothing is added and the write counts as done. An argument
    // added earlier under the same name stays.
    if (number == 0) return 1;
    // A switch with a number other than 1 carries it, as a text value would.
    const std::string digits = number == 1 ? std::string() : std::to_string(number);
    // The number 1 adds the bare name, as in "Copies"; 3 adds "Copies3" and -2 adds "Copies-2".
    if (!AppendArg(a_pName, digits.c_str())) return 0;
    if (IsSecretProperty(a_pName)) {
      LogTrace("CMergeWrapper::SetProperty(Handle=%d,Property=\"%s\",Value=<secret, 4 bytes>)", handle, a_pName);
    } else {
      LogTrace("CMergeWrapper::SetProperty(Handle=%d,Property=\"%s\",Value=%d)", handle, a_pName, number);
    }
    return 1;
  }
  // An empty text adds no argument, not even the bare name, and still answers 1.
  if (IsEmpty(text)) return 1;
  if (!AppendArg(a_pName, text)) {
    // The message gives the name alone, since the value may be a secret.
    LogError("CMergeWrapper::SetProperty(%s): the argument could not be added", a_pName);
    return 0;
  }
  if (IsSecretProperty(a_pName)) {
    LogTrace("CMergeWrapper::SetProperty(Handle=%d,Property=\"%s\",Value=<secret, %d bytes>)", handle, a_pName,
             static_cast<int>(std::strlen(text)));
  } else {
    LogTrace("CMergeWrapper::SetProperty(Handle=%d,Property=\"%s\",Value=\"%s\")", handle, a_pName, text);
  }
  return 1;
}

namespace merge_functions {

// Each row ties a function name to the getter that finds the merge wrapper and the method to run
// on it. Calls by name therefore work on the same arguments and last error as the property writes.
KELVU_DEFINE_WRAPPER_STUB(CWRMerge, &CWrapper::GetMergeWrapper, &CMergeWrapper::Execute, 0)
KELVU_DEFINE_WRAPPER_STUB(CWRMergeGetError, &CWrapper::GetMergeWrapper, &CMergeWrapper::GetLastError, 2)
KELVU_DEFINE_WRAPPER_STUB(CWRMergeGetErrorText, &CWrapper::GetMergeWrapper, &CMergeWrapper::GetLastErrorText, 2)
KELVU_DEFINE_WRAPPER_STUB(CWRMergeGetVersion, &CWrapper::GetMergeWrapper, &CMergeWrapper::GetMergeVersion, 2)
KELVU_DEFINE_WRAPPER_STUB(CWRMergeGetVersionText, &CWrapper::GetMergeWrapper, &CMergeWrapper::GetMergeVersionText, 2)

}  // namespace merge_functions
