#include "wrappers/core/CallbackRelay.h"

#include <mutex>
#include <set>

#include "transport/CArgument.h"
#include "transport/Log.h"
#include "wrappers/dispatch/ForwardCallback.h"

namespace {

std::mutex g_liveMutex;
std::set<const void*>& Live() {
  static std::set<const void*>* live = new std::set<const void*>;  // used until the last wrapper is gone
  return *live;
}

}  // namespace

void CLiveWrappers::Add(const void* a_pUserdata) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  Live().insert(a_pUserdata);
}

void CLiveWrappers::Remove(const void* a_pUserdata) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  Live().erase(a_pUserdata);
}

bool CLiveWrappers::Contains(const void* a_pUserdata) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  return Live().count(a_pUserdata) != 0;
}

int32_t UnknownUserdata(void* a_pUserdata) {
  LogError("callback with user data %p, which is no live wrapper: answered 1", a_pUserdata);
  return 1;
}

std::unique_ptr<CArgument[]> CallbackCells(int32_t a_Handle, const char* a_pCallbackName, int32_t a_Userdata,
                                           int32_t a_Count) {
  std::unique_ptr<CArgument[]> cells(new CArgument[a_Count]);
  cells[0].SetLong(a_Handle);
  cells[1].SetString(a_pCallbackName);
  cells[2].SetLong(a_Userdata);
  cells[3].SetNull();
  return cells;
}

int32_t ForwardToClient(CArgument* a_pCells, int32_t a_Count) {
  ForwardCallback(a_Count, a_pCells);
  const CArgument& answer = a_pCells[3];
  if (answer.length == 8 && answer.data != nullptr) return answer.GetLong() != 0 ? 1 : 0;
  return 1;
}

void TraceRelayEnd(const char* a_pMember, int32_t a_Answer) { LogTrace("-%s() return=%d", a_pMember, a_Answer); }
