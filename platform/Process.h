// Facts about the running process.
#pragma once

#include <cstdint>

namespace platform {

// The process id, as the system numbers processes.
int32_t CurrentProcessId();

}  // namespace platform
