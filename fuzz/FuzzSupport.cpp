/*
 * Start-up steps and the failure exit shared by the fuzzers; a logger that does not load ends in
 * Fail too.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "transport/TestLeftovers.h"

namespace fuzz {

void StartLogging() {
  // LogConfigure runs only after LogLoad has succeeded.
  if (!LogLoad(KELVU_FUZZ_LOGGER) || !LogConfigure("")) Fail("logging library %s did not load", KELVU_FUZZ_LOGGER);
}

void RemoveLeftovers() {
  testleftovers::RemoveLeftoversOfEndedProcesses("/dev/shm", "kelvu-fuzz-");
  testleftovers::RemoveLeftoversOfEndedProcesses(std::filesystem::temp_directory_path(), "kelvu-fuzz-");
}

void Fail(const char* format, ...) {
  std::fputs("fuzz: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  // abort skips atexit handlers such as CloseQueue, so shared objects can outlive a failure until
  // a later RemoveLeftovers.
  std::abort();
}

}  // namespace fuzz
