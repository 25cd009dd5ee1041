// The library's exports and the set-up of the threads that use it.
//
// Each thread that uses the renderer owns an error state (CError, through
// which all its tracing goes) and its renderer globals (CRendererGlobal),
// both in thread variables. The loading thread is set up when the library is
// loaded, every other thread on its first ZubRendererCreate or
// ZubRendererGetErrorText; a thread's objects are released when it ends.
#include <unistd.h>

#include <cstring>

#include "base/CError.h"
#include "base/CExceptionReport.h"
#include "base/ErrorMessages.h"
#include "renderer/include/ZubRenderer.h"
#include "renderer/object/RendererGlobal.h"
#include "renderer/object/ZubRendererImpl.h"

namespace {

constexpr const char* kVersionText = "ZUB renderer 1.12.6.91430/mt";
constexpr const char* kSource = "..\\ZubRendererLibrary";
constexpr int32_t kGuardLine = 82;
constexpr int32_t kException = 198;

// Any address inside the library names its file.
const void* const kModule = reinterpret_cast<const void*>(&ZubRendererCreate);

// Copies with at most size - 1 characters and pads the rest with NUL, so
// the buffer always ends with NUL.
void CopyPadded(const char* a_pText, char* a_pBuffer, uint32_t a_Size) {
  strncpy(a_pBuffer, a_pText, a_Size - 1);
  a_pBuffer[a_Size - 1] = '\0';
}

// Thread end: the globals first, then the error state, whose destruction
// closes the trace.
void ReleaseThread() {
  if (CRendererGlobal* t_pGlobal = g_RendererGlobalThreadVar.Get()) {
    g_RendererGlobalThreadVar.Set(nullptr);
    delete t_pGlobal;
  }
  if (CError* t_pError = g_ErrorThreadVar.Get()) {
    g_ErrorThreadVar.Set(nullptr);
    delete t_pError;
  }
}

// Releases a set-up thread's objects when the thread ends, and the loading
// thread's at the end of the process. Thread-local objects end before the
// library's static ones (the thread variables among them) and keep the
// library loaded while a thread holds one, so the release always finds the
// variables alive.
struct ThreadRelease {
  bool armed = false;
  ~ThreadRelease() {
    if (armed) ReleaseThread();
  }
};
thread_local ThreadRelease t_Release;

int32_t ThreadInit() {
  if (g_RendererGlobalThreadVar.Get() != nullptr) return 1;
  CError* t_pError = new CError(nullptr, "ZUB renderer", "1.12.6/MT M11", kZubRendererVersionNumber,
                                "ZUB_RENDERERTRACE", static_cast<uint32_t>(gettid()), 't', nullptr, 0);
  if (g_ErrorThreadVar.Set(t_pError) == 0) {
    delete t_pError;
    return 0;
  }
  t_Release.armed = true;
  CRendererGlobal* t_pGlobal = new CRendererGlobal(kModule);
  if (g_RendererGlobalThreadVar.Set(t_pGlobal) == 0) {
    delete t_pGlobal;
    return 0;
  }
  return 1;
}

int32_t EnsureThread() { return ThreadInit() != 0 && CError::OpenTraceFile() != 0 ? 1 : 0; }

__attribute__((constructor)) void ProcessAttach() {
  g_ErrorThreadVar.Init();
  g_RendererGlobalThreadVar.Init();
  // The slots have no end function: the thread-local release empties them.
  if (g_ErrorThreadVar.Alloc() == 0 || g_RendererGlobalThreadVar.Alloc() == 0) return;
  ThreadInit();
}

// The thread variables are static objects, already destroyed when the
// library's unload step runs, and so are neither asked nor freed then; no
// slot has an end function that could call into an unloaded library.

struct ErrorTextCall {
  int32_t code;
  char* buffer;
  uint32_t size;
  int32_t result;
};

void LookUpErrorText(void* a_pCall) {
  ErrorTextCall& t_Call = *static_cast<ErrorTextCall*>(a_pCall);
  const CRendererGlobal* t_pGlobal = CRendererGlobal::Get();
  const ErrorLanguage t_Language =
      t_pGlobal != nullptr ? ErrorLanguageForName(t_pGlobal->GetLocaleInfo().GetLanguageName())
                           : ErrorLanguage::kEnglish;
  if (t_Call.size == 0) return;
  const char* t_pText = FindErrorMessage(t_Call.code, t_Language);
  if (t_pText == nullptr) {
    t_Call.buffer[0] = '\0';
    return;
  }
  CopyPadded(t_pText, t_Call.buffer, t_Call.size);
  t_Call.result = 1;
}

}  // namespace

extern "C" {

ZubRenderer* ZubRendererCreate(int32_t a_InterfaceNumber) {
  if (EnsureThread() == 0) return nullptr;
  if (a_InterfaceNumber != kZubRendererInterfaceNumber) {
    CError::Info("Wrong interface number, got: %i, expected %i", a_InterfaceNumber, kZubRendererInterfaceNumber);
    return nullptr;
  }
  return new ZubRendererImpl();
}

int32_t ZubRendererDelete(ZubRenderer* a_pRenderer) {
  if (auto* t_pRenderer = dynamic_cast<ZubRendererImpl*>(a_pRenderer)) {
    t_pRenderer->release();
  } else {
    delete a_pRenderer;
  }
  return 1;
}

int32_t ZubRendererGetErrorText(int32_t a_Code, char* a_pBuffer, uint32_t a_Size) {
  if (EnsureThread() == 0) return 0;
  ErrorTextCall t_Call{a_Code, a_pBuffer, a_Size, 0};
  if (CExceptionReport::RunGuarded(LookUpErrorText, &t_Call) == 0) {
    CError::SetError(kException, kSource, kGuardLine, nullptr);
    CError::StoreLastError();
    return 0;
  }
  return t_Call.result;
}

int32_t ZubRendererGetVersion(int32_t* a_pVersion) {
  if (a_pVersion == nullptr) return 0;
  *a_pVersion = kZubRendererVersionNumber;
  return 1;
}

int32_t ZubRendererGetVersionText(char* a_pBuffer, uint32_t a_Size) {
  if (a_pBuffer == nullptr || a_Size == 0) return 0;
  CopyPadded(kVersionText, a_pBuffer, a_Size);
  return 1;
}

int32_t ZubRendererGetInterfaceVersion(int32_t* a_pVersion) {
  if (a_pVersion == nullptr) return 0;
  *a_pVersion = kZubRendererInterfaceNumber;
  return 1;
}

}  // extern "C"
