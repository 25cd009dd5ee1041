// The calling thread's last system error and its text.
#pragma once

#include <string>

namespace platform {

// The last error code of a failed system call on this thread (errno).
int LastSystemError();
void SetLastSystemError(int code);

// The system's text for an error code; never empty.
std::string SystemErrorText(int code);

}  // namespace platform
