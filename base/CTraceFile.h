// CTraceFile: the trace writer of a thread's error state.
//
// Writes numbered, time-stamped lines ("  12 06.10.2014 13:10:42,123 text")
// ending in CR LF to the file that an environment variable names ("path" or
// "path;LEVEL"). A thread after the first writes to its own file (the thread
// part "-t4711" inserted into the last path component). Error and warning
// lines are counted and collected for the summary; at most
// kMaxCollectedMessages messages are kept, later ones are only counted.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "base/AFile.h"
#include "base/CEString.h"
#include "base/CEStringArray.h"

class CTraceScope;

// Told of the trace file's path and asked for a name for the summary line.
class CTraceListener {
 public:
  virtual ~CTraceListener() = default;
  virtual CTraceScope* GetOwner() = 0;
  virtual void SetOwner(CTraceScope* a_pOwner) = 0;
  virtual void NotifyPath(const CEString& a_Path) = 0;
  virtual CEString GetName() = 0;
};

class CTraceFile {
 public:
  static constexpr int32_t kMaxCollectedMessages = 1000;
  // Longest line before CR LF, and the room a message is formatted into.
  static constexpr uint32_t kMaxLineLength = 2084;
  static constexpr uint32_t kMessageRoom = 2048;

  // Takes over the listener (may be null).
  explicit CTraceFile(CTraceListener* a_pListener);
  // Deletes the listener; an open file gets "Trace closed." and is closed.
  virtual ~CTraceFile();
  CTraceFile(const CTraceFile&) = delete;
  CTraceFile& operator=(const CTraceFile&) = delete;

  // Reads the environment variable: the part before the first ';' is the
  // path, the part after it the level.
  void Configure(const char* a_pProduct, const char* a_pVersionText, uint32_t a_VersionNumber,
                 const char* a_pEnvironmentName, uint32_t a_ThreadId, char a_ThreadTag);
  // Success without a file when no path is configured.
  int32_t Open();
  int32_t OpenFile();
  int32_t Close();
  // A null or empty name closes the trace.
  int32_t SwitchFile(const char* a_pName);
  // The per-thread form of a_pPath; 0 when it cannot be formed.
  int32_t MakeThreadFileName(CEString& a_Name, const char* a_pPath) const;
  bool IsLevelEnabled(const char* a_pLevel) const;
  void SetLevel(const char* a_pLevel) { m_Level = a_pLevel; }
  const CEString& GetLevel() const { return m_Level; }
  const CEString& GetPath() const { return m_Path; }
  void SetAppend(int32_t a_Append) { m_Append = a_Append; }

  // The writers do nothing and answer 1 while the file is closed or a line of
  // this writer is being written.
  int32_t WriteAlways(const char* a_pFormat, ...) __attribute__((format(printf, 2, 3)));
  int32_t Info(const char* a_pFormat, ...) __attribute__((format(printf, 2, 3)));
  int32_t ErrorV(const char* a_pFormat, va_list a_Args) __attribute__((format(printf, 2, 0)));
  int32_t WarningV(const char* a_pFormat, va_list a_Args) __attribute__((format(printf, 2, 0)));
  // Writes at a_pLevel when it is enabled.
  int32_t WriteLevelV(const char* a_pLevel, const char* a_pFormat, va_list a_Args)
      __attribute__((format(printf, 3, 0)));
  // The text as one numbered line, not formatted and not cut.
  int32_t WriteLine(const char* a_pText);
  // The bytes as they are.
  int32_t WriteRaw(const void* a_pBytes, uint32_t a_Length);
  int32_t WriteSummary();
  void ResetSummary();

  // The time since a_Seconds/a_Nanoseconds as "h:mm:ss,mmm".
  static CEString FormatElapsed(int64_t a_Seconds, int32_t a_Nanoseconds);
  // The current time in seconds and nanoseconds (whole milliseconds).
  static void Now(int64_t& a_Seconds, int32_t& a_Nanoseconds);

  AFile& GetFile() { return m_File; }
  const AFile& GetFile() const { return m_File; }
  bool IsOpen() { return m_File.IsOpen() != 0; }
  CTraceListener* GetListener() const { return m_pListener; }
  int32_t GetLineCounter() const { return m_LineCounter; }
  int32_t GetErrorCount() const { return m_ErrorCount; }
  int32_t GetWarningCount() const { return m_WarningCount; }
  const CEStringArray& GetMessages() const { return m_Messages; }
  void SetPlainLines(int32_t a_Plain) { m_PlainLines = a_Plain; }
  void SetNotify(int32_t a_Notify) { m_Notify = a_Notify; }

 private:
  // Counts, collects and writes an error or warning line.
  int32_t CountedV(const char* a_pLevel, int32_t& a_Count, const char* a_pFormat, va_list a_Args)
      __attribute__((format(printf, 4, 0)));
  int32_t WriteFormattedV(const char* a_pFormat, va_list a_Args) __attribute__((format(printf, 2, 0)));
  // Fills the time and line-number texts for a new line.
  void StampLine();
  int32_t WriteHeader();
  bool CanWrite() { return m_Busy == 0 && m_File.IsOpen() != 0; }

  AFile m_File;
  CEString m_Path;
  uint32_t m_VersionNumber = 0;
  CEString m_Product;
  CEString m_VersionText;
  char m_TimeText[25] = {};
  int32_t m_Busy = 0;
  int32_t m_LineCounter = 0;
  char m_LineNumberText[13] = {};
  int32_t m_WarningCount = 0;
  int32_t m_ErrorCount = 0;
  CEStringArray m_Messages;
  uint32_t m_ThreadId = 0;
  char m_ThreadTag = '\0';
  int32_t m_Notify = 1;
  int32_t m_PlainLines = 0;
  CEString m_Level;
  int32_t m_Append = 0;
  CTraceListener* m_pListener;
};
