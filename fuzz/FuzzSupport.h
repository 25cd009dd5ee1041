// What every fuzzer shares.
#pragma once

namespace fuzz {

// Turns logging on through the fuzzers' own logging library; once per
// process, before the first input.
void StartLogging();

}  // namespace fuzz
