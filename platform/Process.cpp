#include "platform/Process.h"

#include <unistd.h>

namespace platform {

int32_t CurrentProcessId() { return static_cast<int32_t>(getpid()); }

}  // namespace platform
