// Facts about the running process and its peers.
#pragma once

#include <cstdint>

namespace platform {

// The process id, as the system numbers processes.
int32_t CurrentProcessId();

// False only when no process of that id exists any more (a process that has
// ended but is not yet reaped still exists). A reused id reads as alive.
bool IsProcessAlive(int32_t processId);

}  // namespace platform
