#include "wrappers/dispatch/CHandleManager.h"

#include <limits>
#include <new>
#include <vector>

#include "transport/Log.h"
#include "wrappers/dispatch/CWrapper.h"

CHandleManager* g_handleManager = nullptr;

CHandleManager::CHandleManager(int32_t a_Argument) : m_Argument(a_Argument) { (void)m_Argument; }

namespace {

// Containers that no client released when their manager ended.
std::mutex g_keptMutex;
std::vector<std::shared_ptr<CWrapper>>* g_keptContainers = nullptr;

}  // namespace

CHandleManager::~CHandleManager() {
  std::shared_ptr<CWrapper> defaultWrapper;
  std::map<int32_t, std::shared_ptr<CWrapper>> live;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    defaultWrapper.swap(m_pDefaultWrapper);
    live.swap(m_Live);
  }
  // Only the default container ends with its manager. The others stay until
  // the process ends, as a client that never released them expects: their
  // engine jobs are not freed behind its back.
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (g_keptContainers == nullptr) g_keptContainers = new std::vector<std::shared_ptr<CWrapper>>;
    for (auto& [handle, container] : live) {
      if (container != defaultWrapper) g_keptContainers->push_back(std::move(container));
    }
  }
  // The default container is destroyed outside the locks: its wrappers may
  // log and call back in.
}

std::shared_ptr<CWrapper> CHandleManager::MakeContainer() {
  if (m_NextHandle == std::numeric_limits<int32_t>::max()) {
    LogError("CHandleManager: no handle left");
    return nullptr;
  }
  CWrapper* container = new (std::nothrow) CWrapper(m_NextHandle);
  if (container == nullptr) {
    LogError("CHandleManager: no memory for a container");
    return nullptr;
  }
  std::shared_ptr<CWrapper> shared(container);
  m_Live.emplace(m_NextHandle++, shared);
  return shared;
}

void CHandleManager::CreateDefaultWrapperLocked() {
  if (m_Initialized != 0) return;
  m_pDefaultWrapper = MakeContainer();
  if (m_pDefaultWrapper != nullptr) m_Initialized = 1;
}

void CHandleManager::CreateDefaultWrapper() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  CreateDefaultWrapperLocked();
}

std::shared_ptr<CWrapper> CHandleManager::Acquire(int32_t a_Handle) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  CreateDefaultWrapperLocked();
  if (a_Handle == 0) return m_pDefaultWrapper;
  auto live = m_Live.find(a_Handle);
  return live != m_Live.end() ? live->second : nullptr;
}

CWrapper* CHandleManager::Lookup(int32_t a_Handle) { return Acquire(a_Handle).get(); }

int32_t CHandleManager::NewHandle() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  CreateDefaultWrapperLocked();
  std::shared_ptr<CWrapper> container = MakeContainer();
  return container != nullptr ? container->GetHandle() : 0;
}

int32_t CHandleManager::ReleaseHandle(int32_t a_Handle) {
  std::shared_ptr<CWrapper> released;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    CreateDefaultWrapperLocked();
    if (a_Handle == 0 || (m_pDefaultWrapper != nullptr && a_Handle == m_pDefaultWrapper->GetHandle())) return 1;
    auto live = m_Live.find(a_Handle);
    if (live == m_Live.end()) {
      LogError("CHandleManager::ReleaseHandle: handle %d is not live", a_Handle);
      return 0;
    }
    released = std::move(live->second);
    m_Live.erase(live);
  }
  return 1;
}

const char* CHandleManager::GetNativeLibPath() const {
  return m_HasNativeLibPath ? m_NativeLibPath.c_str() : nullptr;
}

void CHandleManager::SetNativeLibPath(const char* a_pPath) {
  m_HasNativeLibPath = a_pPath != nullptr && a_pPath[0] != '\0';
  m_NativeLibPath = m_HasNativeLibPath ? a_pPath : "";
  if (m_HasNativeLibPath && m_NativeLibPath.back() != '/') m_NativeLibPath += '/';
}

CWrapper* LookupWrapper(int32_t a_Handle) {
  return g_handleManager != nullptr ? g_handleManager->Lookup(a_Handle) : nullptr;
}

const char* GetNativeLibPath() { return g_handleManager != nullptr ? g_handleManager->GetNativeLibPath() : nullptr; }
