/*
 * Runs text recognition through an engine library whose functions are bound at run time.
 * Initialize loads the module and binds the exports; until that has succeeded, property reads and
 * writes are refused. Property writes collect in one engine job, created on first need and held in
 * m_JobHandle, and Execute starts that job and frees it. Two names are kept from the engine:
 * "CWRFunction" pushes a call frame and selects a table function, and "CWRExecute" goes through
 * the remote-call helpers with that frame. The rows at the end make the wrapper's own members
 * selectable.
 */
#include "wrappers/ocr/COcrWrapper.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "transport/Log.h"
#include "wrappers/core/CEngineWrapperCore.h"
#include "wrappers/dispatch/CWrapper.h"
#include "wrappers/core/RemoteCall.h"
#include "wrappers/core/TraceText.h"
#include "wrappers/core/WrapperStub.h"

namespace {

// The engine knows its properties by the client's names without these.
constexpr size_t kStrippedCharacters = 3;

const RemoteCallRules kRemoteCall{true, nullptr};

}  // namespace

// A job can also be left over from a start that failed. Without the check of the pointer, a
// wrapper whose binding failed would call through null.
COcrWrapper::~COcrWrapper() {
  if (m_JobHandle != 0 && m_pfnJobFree != nullptr) m_pfnJobFree(&m_JobHandle);
}

// A second call after a success changes nothing, while a failed attempt leaves the flag at 0 and
// the next call tries again.
int32_t COcrWrapper::Initialize(CWrapper* a_pWrapper, int32_t) {
  if (m_Initialized == 1) return 1;
  LogTrace("+COcrWrapper::Initialize()");
  m_Initialized = 0;
  m_pWrapper = a_pWrapper;
  platform::LibraryHandle module = nullptr;
  if (a_pWrapper == nullptr || !CWrapper::LoadModule("ocr", &module)) {
    LogTrace("can't load dll, wrapper still uninitialized");
  } else {
    auto bind = [](const char* a_pExport, auto** a_ppFunction) {
      return CWrapper::BindFunction("ocr", a_pExport, a_ppFunction);
    };
    // The chain stops at the first export that can't be bound, so earlier pointers may be set
    // while later ones are still null. That is why the members below test the pointers they use.
    m_Initialized = bind("ZubOcrJobCreate", &m_pfnJobCreate) && bind("ZubOcrJobStart", &m_pfnJobStart) &&
                            bind("ZubOcrJobFree", &m_pfnJobFree) &&
                            bind("ZubOcrJobSetProperty", &m_pfnJobSetProperty) &&
                            bind("ZubOcrGetVersion", &m_pfnGetVersion) &&
                            bind("ZubOcrGetVersionText", &m_pfnGetVersionText)
                        ? 1
                        : 0;
    if (m_Initialized == 0) LogTrace("Ocr wrapper was not initialized");
  }
  LogTrace("-COcrWrapper::Initialize()");
  return m_Initialized;
}

int32_t COcrWrapper::Execute() {
  if (m_pfnJobCreate == nullptr || m_pfnJobStart == nullptr || m_pfnJobFree == nullptr) return 0;
  // A creation counts as failed when the engine answers 0 or when it leaves no handle.
  if (m_JobHandle == 0 && (m_pfnJobCreate(&m_JobHandle) == 0 || m_JobHandle == 0)) {
    m_JobHandle = 0;
    return 0;
  }
  if (m_pfnJobStart(m_JobHandle) == 0) return 0;
  // The handle goes in by address and nothing here resets it: the next write makes a new job only
  // when the engine has set it to 0.
  return m_pfnJobFree(&m_JobHandle) != 0 ? 1 : 0;
}

int32_t COcrWrapper::GetVersion(int32_t* a_pVersion) {
  return m_pfnGetVersion != nullptr && m_pfnGetVersion(a_pVersion) != 0 ? 1 : 0;
}

int32_t COcrWrapper::GetVersionText(char* a_pBuffer, int32_t a_Length) {
  if (a_pBuffer == nullptr || a_Length <= 0) return 0;
  return m_pfnGetVersionText != nullptr && m_pfnGetVersionText(a_pBuffer, a_Length) != 0 ? 1 : 0;
}

int32_t COcrWrapper::GetProperty(const char* a_pName, void** a_ppBuffer, int32_t* a_pLength, PropertyType) {
  *a_ppBuffer = nullptr;
  if (m_Initialized == 0) return 0;
  LogTrace("COcrWrapper::GetProperty(Property=\"%s\")", OrNull(a_pName));
  // m_pWrapper needs no check, because Initialize succeeds only with a container.
  if (!Is(a_pName, "CWRExecute") || !m_pWrapper->HasCallFrame()) return 0;
  const int32_t result = RemoteCallGet(*m_pWrapper, kRemoteCall, a_ppBuffer, a_pLength);
  // A failed call may have left a buffer; it is released so that a result of 0 comes with no
  // buffer to free.
  if (result == 0) {
    std::free(*a_ppBuffer);
    *a_ppBuffer = nullptr;
  }
  return result;
}

void COcrWrapper::TraceSet(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) const {
  // Only a text is shown as text, and a secret's not at all.
  const char* name = OrNull(a_pName);
  int32_t number = 0;
  if (a_pValue == nullptr) {
    LogTrace("COcrWrapper::SetProperty(Property=\"%s\",Value=\"(null)\")", name);
  } else if (IsSecretProperty(a_pName)) {
    // A text is measured up to its zero, so "geheim42" is logged as 8 bytes. This case has to
    // stand before the text and number cases, which would print the value.
    const int32_t length = a_Type == PROPERTY_STRING
                               ? static_cast<int32_t>(std::strlen(static_cast<const char*>(a_pValue)))
                               : RealLength(a_pValue, a_Type, a_Length);
    LogTrace("COcrWrapper::SetProperty(Property=\"%s\",Value=<secret, %d bytes>)", name, length);
  } else if (a_Type == PROPERTY_STRING) {
    LogTrace("COcrWrapper::SetProperty(Property=\"%s\",Value=\"%s\")", name, static_cast<const char*>(a_pValue));
  } else if (NumberValue(a_pValue, a_Type, &number)) {
    LogTrace("COcrWrapper::SetProperty(Property=\"%s\",Value=%d)", name, number);
  } else if (a_Type == PROPERTY_BYTEARRAY) {
    LogTrace("COcrWrapper::SetProperty(Property=\"%s\",Value=[%d bytes])", name, RealLength(a_pValue, a_Type, a_Length));
  } else {
    LogTrace("COcrWrapper::SetProperty(Property=\"%s\",Value=0x%" PRIxPTR ")", name,
             reinterpret_cast<uintptr_t>(a_pValue));
  }
}

int32_t COcrWrapper::SetProperty(const char* a_pName, const void* a_pValue, PropertyType a_Type, int32_t a_Length) {
  if (m_Initialized == 0) return 0;
  TraceSet(a_pName, a_pValue, a_Type, a_Length);
  if (Is(a_pName, "CWRExecute")) {
    if (!m_pWrapper->HasCallFrame()) return 0;
    return RemoteCallSet(*m_pWrapper, kRemoteCall, a_pValue, a_Type, a_Length);
  }
  if (Is(a_pName, "CWRFunction")) {
    const char* function = TextValue(a_pValue, a_Type);
    // The frame is pushed before the selection because the selected function is stored in it; a
    // missing name pushes none.
    return function != nullptr && m_pWrapper->PushCallFrame() ? m_pWrapper->SelectFunction(function) : 0;
  }
  // A name without three characters to cut has no engine name.
  if (a_pName == nullptr || strnlen(a_pName, kStrippedCharacters) < kStrippedCharacters) return 0;
  // A failed creation may have written to the handle, so it is set back to 0 and the next write
  // tries again.
  if (m_JobHandle == 0 && m_pfnJobCreate != nullptr && (m_pfnJobCreate(&m_JobHandle) == 0)) m_JobHandle = 0;
  if (m_JobHandle == 0 || m_pfnJobSetProperty == nullptr) return 0;
  // "OCRLanguage" arrives as "Language", and "abc" as an empty name. The engine gets the bare
  // value pointer, without type or length.
  return m_pfnJobSetProperty(m_JobHandle, a_pName + kStrippedCharacters, a_pValue) != 0 ? 1 : 0;
}

namespace ocr_functions {

// These rows have the container's OCR wrapper do the work, so a client selects them by name like
// other table functions.
KELVU_DEFINE_WRAPPER_STUB(CWROcr, &CWrapper::GetOcrWrapper, &COcrWrapper::Execute, 0)
KELVU_DEFINE_WRAPPER_STUB(CWROcrGetVersion, &CWrapper::GetOcrWrapper, &COcrWrapper::GetVersion, 2)
KELVU_DEFINE_WRAPPER_STUB(CWROcrGetVersionText, &CWrapper::GetOcrWrapper, &COcrWrapper::GetVersionText, 2)

}  // namespace ocr_functions
