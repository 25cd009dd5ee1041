/*
 * Routes static error and trace calls to the CError stored for the calling thread, and returns
 * early when that thread has none. The constructor decides under a process-wide lock which file
 * name the thread gets; OpenTraceFile opens it later and falls back to other names. Message calls
 * run through the va_list functions into the thread's trace writer, and SetError uses the same
 * path for its own lines. CTraceScope sits on top and closes a stretch of work with a summary.
 */
#include "base/CError.h"

#include <cstring>

// Constant initialisation means the object is ready before any dynamic initialiser in another file
// can use it.
constinit CThreadVar<CError> g_ErrorThreadVar;

namespace {

// Serialises the creation of error states: the first-thread and multi-thread
// decisions are made by one thread at a time.
constinit CProcessMutex s_TraceCreationMutex;
// Both decision variables are touched only while s_TraceCreationMutex is held.
uint32_t s_FirstThread = 0;
// Goes from 0 to 1 and is not reset, so per-thread names stay in force for the rest of the
// process.
int32_t s_MultiThread = 0;

// GetErrorText answers by reference, so threads without a state need an object that outlives the
// call.
const CEString& EmptyText() {
  static const CEString s_Empty;
  return s_Empty;
}

const char* OrNull(const char* a_pText) { return a_pText != nullptr ? a_pText : "(null)"; }

}  // namespace

// Example: thread 100 comes first and gets the plain name. Thread 200 then sets s_MultiThread and
// keeps its id. If thread 100 builds another state now, the s_MultiThread test comes first and it
// gets its own file too.
CError::CError(CTraceListener* a_pListener, const char* a_pProduct, const char* a_pVersionText,
               uint32_t a_VersionNumber, const char* a_pEnvironmentName, uint32_t a_ThreadId, char a_ThreadTag,
               void* /*a_pModule*/, int32_t a_ForceMultiThread)
    : m_TraceFile(a_pListener) {
  s_TraceCreationMutex.Lock();
  uint32_t t_ThreadId = a_ThreadId;
  char t_ThreadTag = a_ThreadTag;
  if (a_ForceMultiThread) {
    s_MultiThread = 1;
  } else if (s_MultiThread) {
    // a later thread: its own file
  } else if (s_FirstThread == 0) {
    // An id of 0 is not remembered, so the next thread is still treated as the first.
    if (a_ThreadId != 0) s_FirstThread = a_ThreadId;
    // Id 0 with tag '0' selects the configured name without a suffix.
    t_ThreadId = 0;
    t_ThreadTag = '0';
  } else if (a_ThreadId == s_FirstThread) {
    t_ThreadId = 0;
    t_ThreadTag = '0';
  } else {
    s_MultiThread = 1;
  }
  m_TraceFile.Configure(a_pProduct, a_pVersionText, a_VersionNumber, a_pEnvironmentName, t_ThreadId, t_ThreadTag);
  s_TraceCreationMutex.Unlock();
}

CError::~CError() = default;

// With 121 current, a call with 3 leaves 121 in place and writes an additional-error line that
// names both.
int32_t CError::SetError(int32_t a_Number, const char* a_pSourceFile, int32_t a_SourceLine, const char* a_pText) {
  CError* t_pError = Get();
  if (t_pError == nullptr) return 0;
  const char* t_pFile = OrNull(a_pSourceFile);
  const bool t_HasText = a_pText != nullptr && *a_pText != '\0';
  if (t_pError->m_CurrentError == 0) {
    // The number is stored before the line is written, so an error raised by that write cannot
    // take its place.
    t_pError->m_CurrentError = a_Number;
    if (t_HasText) {
      Error("Error: Setting error %d (%s) in %s(%d)", a_Number, a_pText, t_pFile, a_SourceLine);
    } else {
      Error("Error: Setting error %d in %s(%d)", a_Number, t_pFile, a_SourceLine);
    }
  } else if (t_HasText) {
    Error("Error: Current error: %d. Additional error %d (%s) in %s(%d)", t_pError->m_CurrentError, a_Number, a_pText,
          t_pFile, a_SourceLine);
  } else {
    Error("Error: Current error: %d. Additional error  %d in %s(%d)", t_pError->m_CurrentError, a_Number, t_pFile,
          a_SourceLine);
  }
  return 0;
}

int32_t CError::StoreLastError() {
  CError* t_pError = Get();
  if (t_pError != nullptr) {
    // A second call without a new error in between overwrites the last error with 0. The error
    // text is left alone.
    t_pError->m_LastError = t_pError->m_CurrentError;
    t_pError->m_CurrentError = 0;
  }
  return 0;
}

int32_t CError::SetErrorText(const char* a_pText) {
  CError* t_pError = Get();
  if (t_pError == nullptr) return 0;
  t_pError->m_ErrorText = a_pText;
  return 1;
}

// The reference points into the thread's state: it shows later SetErrorText calls and ends with
// the CError.
const CEString& CError::GetErrorText() {
  CError* t_pError = Get();
  return t_pError != nullptr ? t_pError->m_ErrorText : EmptyText();
}

int32_t CError::SetAppendMode(int32_t a_Append) {
  CError* t_pError = Get();
  if (t_pError == nullptr) return 0;
  t_pError->m_TraceFile.SetAppend(a_Append);
  return 1;
}

int32_t CError::OpenTraceFile() {
  CError* t_pError = Get();
  return t_pError != nullptr ? t_pError->OpenWithFallbacks() : 0;
}

int32_t CError::OpenWithFallbacks() {
  if (m_TraceFile.IsOpen() || m_TraceFile.Open()) return 1;
  // Copied first, because SwitchFile changes the path and the message below names both files.
  const CEString t_Failed = m_TraceFile.GetPath();
  const int32_t t_Slash = t_Failed.ReverseFind('/');
  const int32_t t_Backslash = t_Failed.ReverseFind('\\');
  // The dot counts only behind the last separator. "/tmp/render.trc" has its separator at 4 and
  // dot at 11, giving "/tmp/render-a.trc". In "/var/log.d/render" the dot at 8 lies before start
  // 11, so the suffix goes to the end.
  const int32_t t_Start = (t_Slash > t_Backslash ? t_Slash : t_Backslash) + 1;
  int32_t t_Dot = t_Failed.ReverseFind('.');
  if (t_Dot < t_Start) t_Dot = static_cast<int32_t>(t_Failed.GetLength());
  const CEString t_Stem = t_Failed.Left(t_Dot);
  const CEString t_Extension = t_Failed.Mid(t_Dot);
  for (char t_Letter = 'a'; t_Letter <= 'z'; ++t_Letter) {
    // An error left by the previous failed attempt must not stay current once a later name opens.
    m_CurrentError = 0;
    CEString t_Name = t_Stem;
    t_Name += '-';
    t_Name += t_Letter;
    t_Name += t_Extension;
    if (m_TraceFile.SwitchFile(t_Name)) {
      // Called on the thread's own error state only, so Trace writes here.
      Trace("Opened new trace file '%s', because of a writing conflict with file '%s'",
            static_cast<const char*>(m_TraceFile.GetPath()), static_cast<const char*>(t_Failed));
      return 1;
    }
  }
  // Assigned directly, since SetError would keep an error from the last attempt as the current
  // one.
  m_CurrentError = kNoTraceFile;
  return 0;
}

int32_t CError::SwitchTraceFile(const char* a_pName) {
  CError* t_pError = Get();
  return t_pError != nullptr ? t_pError->m_TraceFile.SwitchFile(a_pName) : 1;
}

int32_t CError::IsTraceOpen() {
  CError* t_pError = Get();
  return (t_pError != nullptr && t_pError->m_TraceFile.IsOpen()) ? 1 : 0;
}

int32_t CError::CloseTraceFile() {
  CError* t_pError = Get();
  if (t_pError == nullptr || !t_pError->m_TraceFile.IsOpen()) return 0;
  return t_pError->m_TraceFile.Close();
}

int32_t CError::ErrorV(const char* a_pFormat, va_list a_Args) {
  CError* t_pError = Get();
  // With a closed file the trace writer is not reached, so the message is not counted either.
  if (t_pError == nullptr || !t_pError->m_TraceFile.IsOpen()) return 0;
  return t_pError->m_TraceFile.ErrorV(a_pFormat, a_Args);
}

int32_t CError::WarningV(const char* a_pFormat, va_list a_Args) {
  CError* t_pError = Get();
  if (t_pError == nullptr || !t_pError->m_TraceFile.IsOpen()) return 0;
  return t_pError->m_TraceFile.WarningV(a_pFormat, a_Args);
}

int32_t CError::WriteAtLevel(const char* a_pLevel, const char* a_pFormat, va_list a_Args) {
  CError* t_pError = Get();
  if (t_pError == nullptr || !t_pError->m_TraceFile.IsOpen()) return 0;
  return t_pError->m_TraceFile.WriteLevelV(a_pLevel, a_pFormat, a_Args);
}

int32_t CError::TraceV(const char* a_pFormat, va_list a_Args) { return WriteAtLevel("NORMAL", a_pFormat, a_Args); }

int32_t CError::Error(const char* a_pFormat, ...) {
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  // The result is held because va_end has to run in this function before it returns.
  const int32_t t_Result = ErrorV(a_pFormat, t_Args);
  va_end(t_Args);
  return t_Result;
}

int32_t CError::Warning(const char* a_pFormat, ...) {
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  const int32_t t_Result = WarningV(a_pFormat, t_Args);
  va_end(t_Args);
  return t_Result;
}

int32_t CError::Info(const char* a_pFormat, ...) {
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  const int32_t t_Result = WriteAtLevel("INFO", a_pFormat, t_Args);
  va_end(t_Args);
  return t_Result;
}

int32_t CError::Trace(const char* a_pFormat, ...) {
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  const int32_t t_Result = TraceV(a_pFormat, t_Args);
  va_end(t_Args);
  return t_Result;
}

int32_t CError::WriteLine(const char* a_pText) {
  CError* t_pError = Get();
  if (t_pError == nullptr || !t_pError->m_TraceFile.IsOpen()) return 0;
  return t_pError->m_TraceFile.WriteLine(a_pText);
}

int32_t CError::WriteRaw(const void* a_pBytes, uint32_t a_Length) {
  CError* t_pError = Get();
  if (t_pError == nullptr || !t_pError->m_TraceFile.IsOpen()) return 0;
  return t_pError->m_TraceFile.WriteRaw(a_pBytes, a_Length);
}

int32_t CError::WriteSummary() {
  CError* t_pError = Get();
  if (t_pError == nullptr || !t_pError->m_TraceFile.IsOpen()) return 0;
  return t_pError->m_TraceFile.WriteSummary();
}

int32_t CError::ResetSummary() {
  CError* t_pError = Get();
  if (t_pError == nullptr) return 0;
  t_pError->m_TraceFile.ResetSummary();
  return 1;
}

CTraceScope::CTraceScope(CError* a_pError, CTraceListener* a_pListener)
    : m_pError(a_pError), m_pListener(a_pListener) {
  // A listener that already has an owner keeps it, and this scope then writes no summary.
  if (m_pListener != nullptr && m_pListener->GetOwner() == nullptr) m_pListener->SetOwner(this);
}

CTraceScope::~CTraceScope() {
  // The error state is used here, so it must outlive the scope.
  if (m_pError != nullptr && m_pListener != nullptr && m_pError->GetTraceFile().IsOpen() &&
      m_pListener->GetOwner() == this) {
    m_pError->GetTraceFile().WriteSummary();
    m_pError->GetTraceFile().ResetSummary();
    m_pListener->SetOwner(nullptr);
  }
  delete m_pListener;
}
