// Loading of the library, the per-thread object, and the version exports.
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "base/CThreadVar.h"
#include "bridges/jkelvu/JKelvu.h"
#include "platform/DynamicLibrary.h"
#include "wrappers/dispatch/CHandleManager.h"

namespace {

// What every thread that enters the library owns. Nothing reads it; it keeps
// the thread's place for state of its own.
struct ZubWrapperThreadGlobal {
  struct Record {
    uint32_t words[3] = {0, 0, 0};
  };
  std::unique_ptr<Record> record;
};

// Made once and never destroyed, like the handle manager: a Java VM's exit
// does not stop daemon threads that run jobs in native code, and the
// library's end comes while they may still use both. The library is linked
// to stay mapped once loaded, so when the VM unloads it with a collected
// class loader and a new loader loads it again, both are there as they were,
// with the containers that clients hold.
CThreadVar<ZubWrapperThreadGlobal>* g_pThreadGlobal = nullptr;

void ReleaseThreadGlobal(void* a_pValue) { delete static_cast<ZubWrapperThreadGlobal*>(a_pValue); }

__attribute__((constructor)) void AttachProcess() {
  try {
    g_handleManager = new CHandleManager(0);
    // Engine libraries are loaded from the directory that holds this library.
    const std::string t_Directory = platform::DirectoryOfAddress(reinterpret_cast<const void*>(&AttachProcess));
    g_handleManager->SetNativeLibPath(t_Directory.c_str());
    g_pThreadGlobal = new CThreadVar<ZubWrapperThreadGlobal>;
    g_pThreadGlobal->Init();
    g_pThreadGlobal->Alloc(ReleaseThreadGlobal);
    AttachThread();
  } catch (...) {
  }
}

}  // namespace

bool AttachThread() {
  if (g_pThreadGlobal == nullptr) {
    return false;
  }
  if (g_pThreadGlobal->Get() != nullptr) {
    return true;
  }
  auto* t_pGlobal = new (std::nothrow) ZubWrapperThreadGlobal;
  if (t_pGlobal == nullptr) {
    return false;
  }
  if (g_pThreadGlobal->Set(t_pGlobal) == 0) {
    delete t_pGlobal;
    return false;
  }
  t_pGlobal->record.reset(new (std::nothrow) ZubWrapperThreadGlobal::Record);
  return true;
}

extern "C" {

JKELVU_EXPORT int32_t ZubJKelvuGetVersion(int32_t* a_pVersion) {
  if (a_pVersion == nullptr) {
    return 0;
  }
  *a_pVersion = 0x02050003;
  return 1;
}

JKELVU_EXPORT const char* GetVersionText() { return "2.5.3.76843"; }

}  // extern "C"
