// What every fuzzer shares.
#pragma once

#include "transport/Log.h"

namespace fuzz {

// Turns logging on through the fuzzers' own logging library; once per
// process, before the first input.
void StartLogging();

// Removes the shared objects and directories that fuzzers which no longer
// run left behind (one killed by a timeout closes nothing); once per
// process, before it makes its own.
void RemoveLeftovers();

// A fault found: "fuzz: " and the message on stderr, then the process ends,
// so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char* format, ...) KELVU_PRINTF(1, 2);

}  // namespace fuzz
