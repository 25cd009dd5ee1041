// Binding to the logging library "log4cpp.dll", loaded at run time.
//
// While the library is not loaded, lacks `logva`, or refused its
// configuration, every log operation does nothing.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#define KELVU_PRINTF(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))

enum LogLevel : int32_t {
  LOG_ERROR = 4,
  LOG_INFO = 6,
  LOG_TRACE = 7,
  LOG_DETAIL = 8,
};

// The exports of the logging library.
extern "C" {
using LogVaFunction = void (*)(const char* category, int32_t level, const char* format, va_list args);
using ConfigureLoggerFunction = bool (*)(const char* configurationPath);
using ShutdownLoggerFunction = void (*)();
}

// The category that LogTrace, LogDetail and LogError pass: "Server" in the job
// host, "Client" in the queue-client bridge. Set once at start-up.
void LogSetCategory(const char* category);
const char* LogGetCategory();

bool LogLoad(const char* libraryPath);
bool LogConfigure(const char* configurationPath);
// Loads "log4cpp.dll" from `directory` (empty, or ending with a separator) and,
// when that binds all three exports, configures it from "log4cpp.properties"
// in the same directory.
void LogStart(const char* directory);
bool LogUnload();
void LogShutdown();
void* LogGetProc(const char* name);

void LogWrite(const char* category, int32_t level, const char* format, ...) KELVU_PRINTF(3, 4);
void LogWriteV(const char* category, int32_t level, const char* format, va_list args) KELVU_PRINTF(3, 0);
void LogTrace(const char* format, ...) KELVU_PRINTF(1, 2);
void LogDetail(const char* format, ...) KELVU_PRINTF(1, 2);
void LogError(const char* format, ...) KELVU_PRINTF(1, 2);
// LogError of "message: system text" for the calling thread's last error.
void LogSystemError(const char* format, ...) KELVU_PRINTF(1, 2);
// The system's text for `code`, zero-terminated in `text` (cut to `size`).
void LogFormatSystemMessage(int code, char* text, size_t size);

// True while a `logva` is bound.
bool LogIsOn();
