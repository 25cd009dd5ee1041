// "log4cpp.dll" for the fuzzers: formats every line into a buffer and drops
// it. Formatting reads every argument, so a line whose arguments do not match
// its format, or a text without terminator, is caught by the sanitizers.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#define FUZZ_LOGGER_EXPORT extern "C" __attribute__((visibility("default")))

FUZZ_LOGGER_EXPORT void logva(const char* category, int32_t level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

FUZZ_LOGGER_EXPORT void logva(const char* category, int32_t level, const char* format, va_list args) {
  char line[4096];
  (void)category;
  (void)level;
  std::vsnprintf(line, sizeof line, format, args);
}

FUZZ_LOGGER_EXPORT bool configureLogger(const char*) { return true; }

FUZZ_LOGGER_EXPORT void shutdownLogger() {}
