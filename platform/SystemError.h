// The calling thread's last system error and its text.
#pragma once

#include <string>

namespace platform {

// The last error code of a failed system call on this thread (errno).
int LastSystemError();
void SetLastSystemError(int code);

// The system's text for an error code; never empty.
std::string SystemErrorText(int code);

// True when the system knows the code; its text then goes into `text`.
bool KnownSystemErrorText(int code, std::string* text);

}  // namespace platform
