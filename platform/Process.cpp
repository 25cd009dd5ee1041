#include "platform/Process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int32_t CurrentProcessId() { return static_cast<int32_t>(getpid()); }

bool IsProcessAlive(int32_t processId) {
  if (processId <= 0) return false;
  // Signal 0 checks only; EPERM means it exists under another user.
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

}  // namespace platform
