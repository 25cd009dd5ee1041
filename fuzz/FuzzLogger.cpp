// "log4cpp.dll" for the fuzzers: formats every line into a buffer and drops
// it. Formatting reads every argument, so a line whose arguments do not match
// its format, or a text without terminator, is caught by the sanitizers.
// With KELVU_FUZZ_LOG set the lines go to stderr, to follow an input.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_LOGGER_EXPORT extern "C" __attribute__((visibility("default")))

FUZZ_LOGGER_EXPORT void logva(const char* category, int32_t level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

FUZZ_LOGGER_EXPORT void logva(const char* category, int32_t level, const char* format, va_list args) {
  char line[4096];
  std::vsnprintf(line, sizeof line, format, args);
  static const bool shown = std::getenv("KELVU_FUZZ_LOG") != nullptr;
  if (shown) std::fprintf(stderr, "%s %d %s\n", category, level, line);
}

FUZZ_LOGGER_EXPORT bool configureLogger(const char*) { return true; }

FUZZ_LOGGER_EXPORT void shutdownLogger() {}
