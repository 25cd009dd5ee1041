// CError: a thread's error state and its trace writer.
//
// Each thread that uses the library owns one CError, kept in the error thread
// variable g_ErrorThreadVar; its owner (the renderer's thread set-up) creates
// it, stores it there, and deletes it at thread end. The first error number
// raised in a call sequence stays the current error, later ones are only
// traced; StoreLastError moves it to the last error.
//
// The operations are static and act on the calling thread's error state: a
// thread without one (no slot, or nothing stored) gets no message and no
// error number, and the operations answer 0 (the trace writers 1). Error
// numbers are rows of the error-message table (ErrorMessages.h).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <mutex>

#include "base/CEString.h"
#include "base/CThreadVar.h"
#include "base/CTraceFile.h"

class CError;

// The error thread variable. Its owner calls Init and Alloc once when the
// library loads and Free when it unloads.
extern constinit CThreadVar<CError> g_ErrorThreadVar;

class CError {
 public:
  // Error raised when no trace file name could be opened.
  static constexpr int32_t kNoTraceFile = 17;

  // Takes over the listener (may be null). Decides, under the process-wide
  // trace creation lock, whether this thread writes to the configured path
  // itself or to its own per-thread file, and configures the trace writer.
  // The file is opened later, by OpenTraceFile. a_pModule is not used.
  CError(CTraceListener* a_pListener, const char* a_pProduct, const char* a_pVersionText,
         uint32_t a_VersionNumber, const char* a_pEnvironmentName, uint32_t a_ThreadId, char a_ThreadTag,
         void* a_pModule, int32_t a_ForceMultiThread);
  // "Trace closed." into an open trace file, which is then closed.
  virtual ~CError();
  CError(const CError&) = delete;
  CError& operator=(const CError&) = delete;

  // The calling thread's error state, or null.
  static CError* Get() { return g_ErrorThreadVar.Get(); }

  // Keeps a_Number as the current error unless one is set; writes an error
  // line either way. a_pText is only traced. Answers 0.
  static int32_t SetError(int32_t a_Number, const char* a_pSourceFile, int32_t a_SourceLine, const char* a_pText);
  static int32_t StoreLastError();
  static int32_t SetErrorText(const char* a_pText);
  // Empty for a thread without an error state.
  static const CEString& GetErrorText();
  static int32_t SetAppendMode(int32_t a_Append);
  // 1 when the trace file is open or none is configured; otherwise tries the
  // names "<name>-a.<ext>" to "<name>-z.<ext>" and raises error 17 when all
  // of them fail (answer 0).
  static int32_t OpenTraceFile();
  // 1 on a thread without an error state.
  static int32_t SwitchTraceFile(const char* a_pName);
  static int32_t IsTraceOpen();
  static int32_t CloseTraceFile();

  // The message writers: 0 on a thread without an error state or with a
  // closed trace file, 1 when the level is not enabled, else the write's
  // result. Error and Warning also count and collect the message.
  static int32_t Error(const char* a_pFormat, ...) __attribute__((format(printf, 1, 2)));
  static int32_t ErrorV(const char* a_pFormat, va_list a_Args) __attribute__((format(printf, 1, 0)));
  static int32_t Warning(const char* a_pFormat, ...) __attribute__((format(printf, 1, 2)));
  static int32_t WarningV(const char* a_pFormat, va_list a_Args) __attribute__((format(printf, 1, 0)));
  static int32_t Info(const char* a_pFormat, ...) __attribute__((format(printf, 1, 2)));
  static int32_t Trace(const char* a_pFormat, ...) __attribute__((format(printf, 1, 2)));
  static int32_t TraceV(const char* a_pFormat, va_list a_Args) __attribute__((format(printf, 1, 0)));
  // The text as one numbered line at level NORMAL, neither formatted nor cut.
  static int32_t WriteLine(const char* a_pText);
  // The bytes as they are, at level NORMAL.
  static int32_t WriteRaw(const void* a_pBytes, uint32_t a_Length);
  static int32_t WriteSummary();
  static int32_t ResetSummary();

  // Writes the operating-system report into the calling thread's trace: the
  // system information's part, called after the trace moved to a new file.
  static void TraceOsReport();

  int32_t GetCurrentError() const { return m_CurrentError; }
  int32_t GetLastError() const { return m_LastError; }
  CTraceFile& GetTraceFile() { return m_TraceFile; }

 private:
  // Writes at a level through the thread's trace writer (0 without one).
  static int32_t WriteAtLevel(const char* a_pLevel, const char* a_pFormat, va_list a_Args)
      __attribute__((format(printf, 2, 0)));
  int32_t OpenWithFallbacks();

  int32_t m_CurrentError = 0;
  CEString m_ErrorText;
  CTraceFile m_TraceFile;
  int32_t m_LastError = 0;
};

// Writes the summary when its error state's trace file is open and the
// listener names this scope as its owner; deletes the listener.
class CTraceScope {
 public:
  CTraceScope(CError* a_pError, CTraceListener* a_pListener);
  ~CTraceScope();
  CTraceScope(const CTraceScope&) = delete;
  CTraceScope& operator=(const CTraceScope&) = delete;

 private:
  CError* m_pError;
  CTraceListener* m_pListener;
};

// A holder of an unnamed mutex, locked without time-out.
class CProcessMutex {
 public:
  CProcessMutex() = default;
  CProcessMutex(const CProcessMutex&) = delete;
  CProcessMutex& operator=(const CProcessMutex&) = delete;
  void Lock() { m_Mutex.lock(); }
  void Unlock() { m_Mutex.unlock(); }

 private:
  std::mutex m_Mutex;
};
