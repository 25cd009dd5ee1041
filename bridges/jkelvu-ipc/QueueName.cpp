/*
 * Builds queue names from the process id, the wall clock and an address. NewQueueName gathers the
 * live values, while MakeQueueName only formats its arguments, so equal arguments give equal
 * names.
 */
#include "bridges/jkelvu-ipc/QueueName.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "platform/Process.h"

std::string MakeQueueName(int32_t a_ProcessId, int64_t a_Seconds, uint32_t a_Milliseconds, uintptr_t a_Address) {
  char t_Name[64];
  std::snprintf(t_Name, sizeof t_Name, "jkelvuMQ%d%" PRId64 "%u%08X", a_ProcessId, a_Seconds, a_Milliseconds,
                static_cast<unsigned int>(a_Address & 0xFFFFFFFFu));
  return t_Name;
}

std::string NewQueueName(const void* a_pAddress) {
  using namespace std::chrono;
  // A clock of 1700000000123 ms is split into 1700000000 and 123.
  const int64_t t_Now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return MakeQueueName(platform::CurrentProcessId(), t_Now / 1000, static_cast<uint32_t>(t_Now % 1000),
                       reinterpret_cast<uintptr_t>(a_pAddress));
}
