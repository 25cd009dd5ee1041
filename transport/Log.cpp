/*
 * Binds a logging library at run time and sends formatted lines to it. The globals below are
 * shared by every function here, and a null g_logva is the off switch. LogStart loads and then
 * configures; LogShutdown calls the library's own shutdown and then unloads. The logging calls
 * meet in LogWriteV, which escapes the text before passing it on. Loading, configuring and
 * unloading must not overlap with logging on another thread.
 */
#include "transport/Log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/TraceEscape.h"
#include "platform/DynamicLibrary.h"
#include "platform/SystemError.h"

namespace {

platform::LibraryHandle g_library = nullptr;
// Read by every log call on any thread; written only while nobody logs.
std::atomic<LogVaFunction> g_logva{nullptr};
ConfigureLoggerFunction g_configureLogger = nullptr;
ShutdownLoggerFunction g_shutdownLogger = nullptr;
// Holds the caller's pointer, not a copy, so the text must outlive its use here.
std::atomic<const char*> g_category{"Server"};

constexpr size_t kMessageSize = 1024;

// logva with an argument list made here.
void CallLogva(LogVaFunction logva, const char* category, int32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  logva(category, level, format, args);
  va_end(args);
}

}  // namespace

void LogSetCategory(const char* category) { g_category = category != nullptr ? category : ""; }

const char* LogGetCategory() { return g_category; }

bool LogLoad(const char* libraryPath) {
  // Cleared before the open, so a failed load leaves logging off even though g_library may still
  // hold the earlier library.
  g_logva = nullptr;
  g_shutdownLogger = nullptr;
  g_configureLogger = nullptr;
  platform::LibraryHandle library = platform::OpenLibrary(libraryPath);
  if (library == nullptr) return false;
  if (g_library != nullptr) platform::CloseLibrary(g_library);
  g_library = library;
  g_logva = reinterpret_cast<LogVaFunction>(platform::FindSymbol(g_library, "logva"));
  g_configureLogger = reinterpret_cast<ConfigureLoggerFunction>(platform::FindSymbol(g_library, "configureLogger"));
  g_shutdownLogger = reinterpret_cast<ShutdownLoggerFunction>(platform::FindSymbol(g_library, "shutdownLogger"));
  // False does not mean off: when `logva` was found but another export was not, g_logva stays
  // bound and lines still go out.
  return g_logva != nullptr && g_configureLogger != nullptr && g_shutdownLogger != nullptr;
}

bool LogConfigure(const char* configurationPath) {
  if (g_configureLogger == nullptr || !g_configureLogger(configurationPath)) {
    // Only g_logva is cleared. The library stays open and its shutdown export bound, so
    // LogShutdown still calls it.
    g_logva = nullptr;
    return false;
  }
  return true;
}

void LogStart(const char* directory) {
  // Directory texts may use either separator and may lack the final one.
  std::string prefix = directory != nullptr ? directory : "";
  for (char& c : prefix) {
    if (c == '\\') c = '/';
  }
  // "logs\a" becomes "logs/a/", while an empty text stays empty and leaves the bare file name.
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  if (LogLoad((prefix + "log4cpp.dll").c_str())) LogConfigure((prefix + "log4cpp.properties").c_str());
}

bool LogUnload() {
  g_logva = nullptr;
  g_configureLogger = nullptr;
  g_shutdownLogger = nullptr;
  if (g_library == nullptr) return true;
  const bool released = platform::CloseLibrary(g_library);
  g_library = nullptr;
  return released;
}

void LogShutdown() {
  // Must come before the unload, since the function's code lives in the library.
  if (g_shutdownLogger != nullptr) g_shutdownLogger();
  LogUnload();
}

void* LogGetProc(const char* name) { return platform::FindSymbol(g_library, name); }

bool LogIsOn() { return g_logva.load() != nullptr; }

void LogWriteV(const char* category, int32_t level, const char* format, va_list args) {
  // Read once, so the check and the call use the same pointer.
  const LogVaFunction logva = g_logva;
  if (logva == nullptr || format == nullptr) return;
  // Callers log between a failed call and their look at its error code.
  const int code = platform::LastSystemError();
  // The line is formatted here, so that control characters in the values it
  // carries are escaped whatever the library does with them.
  std::string line;
  FormatEscapedV(line, SIZE_MAX, format, args);
  // The finished line goes in as an argument, since a '%' in it would be taken for a conversion if
  // it were the format.
  CallLogva(logva, category, level, "%s", line.c_str());
  platform::SetLastSystemError(code);
}

void LogWrite(const char* category, int32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogWriteV(category, level, format, args);
  va_end(args);
}

// Most lines are details that nobody logs: those cost a load and a return.
#define KELVU_LOG_AT(level)                                       \
  if (g_logva.load(std::memory_order_relaxed) == nullptr) return; \
  va_list args;                                                   \
  va_start(args, format);                                         \
  LogWriteV(g_category, level, format, args);                     \
  va_end(args)

void LogTrace(const char* format, ...) { KELVU_LOG_AT(LOG_TRACE); }
void LogDetail(const char* format, ...) { KELVU_LOG_AT(LOG_DETAIL); }
void LogError(const char* format, ...) { KELVU_LOG_AT(LOG_ERROR); }

#undef KELVU_LOG_AT

void LogFormatSystemMessage(int code, char* text, size_t size) {
  if (text == nullptr || size == 0) return;
  std::snprintf(text, size, "%s", platform::SystemErrorText(code).c_str());
}

void LogSystemError(const char* format, ...) {
  // Read first, before formatting or logging can change it.
  const int code = platform::LastSystemError();
  if (!LogIsOn() || format == nullptr) return;
  char message[kMessageSize];
  va_list args;
  va_start(args, format);
  // Cuts the message to 1023 characters and a terminator; the system text has a buffer of its own.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  char systemText[kMessageSize];
  LogFormatSystemMessage(code, systemText, sizeof systemText);
  LogError("%s: %s", message, systemText);
  platform::SetLastSystemError(code);
}
