// The callback side of the engine wrapper core: switching callbacks on and
// off in the engine, the user data, and the relay to the client.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/CEngineWrapperCore.h"
#include "wrappers/CWrapper.h"
#include "wrappers/ForwardCallback.h"

namespace {

// Wrappers that engines may name as user data.
std::mutex g_liveMutex;
std::set<const void*>& LiveWrappers() {
  static std::set<const void*>* live = new std::set<const void*>;  // used until the last wrapper is gone
  return *live;
}

}  // namespace

void CEngineWrapperCore::TrackLive(const void* a_pWrapper, bool a_Live) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  if (a_Live) {
    LiveWrappers().insert(a_pWrapper);
  } else {
    LiveWrappers().erase(a_pWrapper);
  }
}

CEngineWrapperCore* CEngineWrapperCore::LiveWrapper(void* a_pUserdata) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  return LiveWrappers().count(a_pUserdata) != 0 ? static_cast<CEngineWrapperCore*>(a_pUserdata) : nullptr;
}

int32_t CEngineWrapperCore::UnknownUserdata(void* a_pUserdata) {
  LogError("callback with user data %p, which is no live wrapper: answered 1", a_pUserdata);
  return 1;
}

int32_t CEngineWrapperCore::SwitchCallback(const void* a_pValue, PropertyType a_Type, bool a_On) {
  const char* wanted = TextValue(a_pValue, a_Type);
  if (wanted == nullptr) return 0;
  int32_t result = 0;
  for (const CallbackEntry* row = m_Description.callbacks; row->propertyName != nullptr; ++row) {
    if (std::strcmp(row->propertyName, wanted) != 0) continue;
    const void* userdata = a_On && m_CallbackUserdata != 0 ? Userdata() : nullptr;
    const int32_t entry = WriteInternal(row->engineProperty, a_On ? row->entry : nullptr, PROPERTY_POINTER, -1);
    const int32_t data = entry != 0 ? WriteInternal(row->engineUserdataProperty, userdata, PROPERTY_POINTER, -1) : 0;
    result = entry != 0 && data != 0 ? 1 : 0;
  }
  return result;
}

int32_t CEngineWrapperCore::SetCallbackUserdata(const void* a_pValue, PropertyType a_Type) {
  int32_t number = 0;
  if (!NumberValue(a_pValue, a_Type, &number)) {
    LogError("%s::SetProperty(CallbackUserdata): no number given", m_Description.className);
    return 0;
  }
  m_CallbackUserdata = number;
  int32_t result = 1;
  for (const CallbackEntry* row = m_Description.callbacks; row->propertyName != nullptr; ++row) {
    void* held = nullptr;
    int32_t length = sizeof(void*);
    if (GetProperty(row->engineProperty, &held, &length, PROPERTY_POINTER) != 0) {
      const void* userdata = m_CallbackUserdata != 0 ? Userdata() : nullptr;
      result &= WriteInternal(row->engineUserdataProperty, userdata, PROPERTY_POINTER, -1);
    }
    std::free(held);
  }
  return result;
}

std::unique_ptr<CArgument[]> CEngineWrapperCore::CallbackCells(const char* a_pCallbackName, int32_t a_Count) const {
  std::unique_ptr<CArgument[]> cells(new CArgument[a_Count]);
  cells[0].SetLong(m_pWrapper != nullptr ? m_pWrapper->GetHandle() : 0);
  cells[1].SetString(a_pCallbackName);
  cells[2].SetLong(m_CallbackUserdata);
  cells[3].SetNull();
  return cells;
}

int32_t CEngineWrapperCore::ForwardToClient(CArgument* a_pCells, int32_t a_Count) {
  ForwardCallback(a_Count, a_pCells);
  // Only a long written into the result cell decides; anything else is yes.
  const CArgument& answer = a_pCells[3];
  if (answer.length == 8 && answer.data != nullptr) return answer.GetLong() != 0 ? 1 : 0;
  return 1;
}

void CEngineWrapperCore::TraceRelayEnd(const char* a_pMember, int32_t a_Answer) {
  LogTrace("-%s() return=%d", a_pMember, a_Answer);
}
