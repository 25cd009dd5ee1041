#include "base/CTraceFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/TraceEscape.h"

namespace {

// The trace levels in their order: a line is written when its level comes at
// or before the configured one.
constexpr const char* kLevels[] = {"ERROR", "WARNING", "INFO", "NORMAL", "DEBUG"};

// Folds only a to z, so the result does not depend on the locale. Null equals only null.
bool EqualsAsciiNoCase(const char* a_pLeft, const char* a_pRight) {
  if (a_pLeft == nullptr || a_pRight == nullptr) return a_pLeft == a_pRight;
  for (;; ++a_pLeft, ++a_pRight) {
    char t_Left = *a_pLeft, t_Right = *a_pRight;
    if (t_Left >= 'a' && t_Left <= 'z') t_Left = static_cast<char>(t_Left - 'a' + 'A');
    if (t_Right >= 'a' && t_Right <= 'z') t_Right = static_cast<char>(t_Right - 'a' + 'A');
    if (t_Left != t_Right) return false;
    if (t_Left == '\0') return true;
  }
}

// Copies as much of a_pText as fits, with the terminating zero.
void CopyCut(char* a_pTarget, size_t a_Size, const char* a_pText) {
  // a_Size must be at least 1, because 0 would wrap around to a huge limit.
  const size_t t_Length = strnlen(a_pText, a_Size - 1);
  memcpy(a_pTarget, a_pText, t_Length);
  a_pTarget[t_Length] = '\0';
}

// Index of the first byte of the last path component.
int32_t LastComponentStart(const CEString& a_Path) {
  // Both kinds of separator count, and the later one wins: "a/b.log" gives 2.
  const int32_t t_Slash = a_Path.ReverseFind('/');
  const int32_t t_Backslash = a_Path.ReverseFind('\\');
  return (t_Slash > t_Backslash ? t_Slash : t_Backslash) + 1;
}

// The last '.' of the last path component, or -1.
int32_t LastDotInComponent(const CEString& a_Path) {
  const int32_t t_Dot = a_Path.ReverseFind('.');
  // A dot in a directory name is no extension: in "dir.d/trace" the dot is at 3 but the component
  // starts at 6, so the answer is -1.
  return t_Dot >= LastComponentStart(a_Path) ? t_Dot : -1;
}

}  // namespace

// Until Configure finds another level, all but DEBUG is written.
CTraceFile::CTraceFile(CTraceListener* a_pListener) : m_Level("NORMAL"), m_pListener(a_pListener) {}

CTraceFile::~CTraceFile() {
  // The trace file owns its listener, so the caller must not delete it as well.
  delete m_pListener;
  m_pListener = nullptr;
  if (m_File.IsOpen()) Close();
}

// The environment variable holds a path, optionally followed by a semicolon and a level:
// "/tmp/t.log;DEBUG" sets both. Without a semicolon the level stays as it was, and an unset or
// empty variable leaves the path empty, which makes Open do nothing and succeed.
void CTraceFile::Configure(const char* a_pProduct, const char* a_pVersionText, uint32_t a_VersionNumber,
                           const char* a_pEnvironmentName, uint32_t a_ThreadId, char a_ThreadTag) {
  m_Product = a_pProduct;
  m_VersionText = a_pVersionText;
  m_VersionNumber = a_VersionNumber;
  m_ThreadId = a_ThreadId;
  m_ThreadTag = a_ThreadTag;
  m_Path = "";
  const char* t_pValue = a_pEnvironmentName != nullptr ? getenv(a_pEnvironmentName) : nullptr;
  if (t_pValue == nullptr || *t_pValue == '\0') return;
  const char* t_pSemicolon = strchr(t_pValue, ';');
  if (t_pSemicolon == nullptr) {
    m_Path = t_pValue;
    return;
  }
  // The first semicolon splits the value, so a path cannot contain one.
  m_Path = CEString(t_pValue, static_cast<int32_t>(t_pSemicolon - t_pValue));
  m_Level = t_pSemicolon + 1;
}

int32_t CTraceFile::MakeThreadFileName(CEString& a_Name, const char* a_pPath) const {
  const CEString t_Path(a_pPath);
  if ((m_ThreadTag == '\0' || m_ThreadTag == '0') && m_ThreadId == 0) {
    a_Name = t_Path;
    return 1;
  }
  char t_Part[16];
  snprintf(t_Part, sizeof t_Part, "-%c%u", m_ThreadTag != '\0' ? m_ThreadTag : '0', m_ThreadId);
  // Only the last component: a directory named like a thread part says
  // nothing. A digit behind it makes another thread's part ("-t12345" is
  // not thread 1234's).
  const int32_t t_Start = LastComponentStart(t_Path);
  const char* t_pComponent = t_Path.GetBufferAt(t_Start) != nullptr ? t_Path.GetBufferAt(t_Start) : "";
  const size_t t_PartLength = strlen(t_Part);
  for (const char* t_pAt = t_pComponent; (t_pAt = strstr(t_pAt, t_Part)) != nullptr; ++t_pAt) {
    if (t_pAt[t_PartLength] < '0' || t_pAt[t_PartLength] > '9') {
      a_Name = t_Path;
      return 1;
    }
  }
  const int32_t t_Dot = LastDotInComponent(t_Path);
  if (t_Dot < 0) {
    a_Name = t_Path + t_Part;
  } else {
    a_Name = t_Path.Left(t_Dot) + t_Part + t_Path.Mid(t_Dot);
  }
  // A name that did not get all of its parts would name another file.
  return a_Name.GetLength() == t_Path.GetLength() + strlen(t_Part) ? 1 : 0;
}

int32_t CTraceFile::Open() {
  if (m_Path.IsEmpty()) return 1;
  // The listener hears the configured path, before the thread part is added.
  if (m_pListener != nullptr && m_Notify) m_pListener->NotifyPath(m_Path);
  CEString t_Name;
  if (!MakeThreadFileName(t_Name, m_Path)) return 0;
  m_Path = t_Name;
  m_File.SetName(t_Name);
  if (!OpenFile()) return 0;
  WriteHeader();
  return 1;
}

int32_t CTraceFile::OpenFile() {
  // Each opened file starts its own line numbers and counts; SwitchFile saves the error and
  // warning counts around this.
  m_LineCounter = 0;
  m_WarningCount = 0;
  m_ErrorCount = 0;
  m_File.SetTraceFileMode(true);
  return m_Append ? m_File.OpenAppend() : m_File.OpenWrite();
}

int32_t CTraceFile::WriteHeader() {
  // The date and time are those at which this source was compiled, not those of the run. The
  // version number prints as hexadecimal with eight digits, 0x1020 as 0x00001020.
  return WriteAlways("%s Version %s (%#8.8x) vom %s, %s", static_cast<const char*>(m_Product),
                     static_cast<const char*>(m_VersionText), m_VersionNumber, __DATE__, __TIME__);
}

int32_t CTraceFile::Close() {
  // This must come first, while the file can still take a line.
  WriteAlways("Trace closed.");
  return m_File.Close();
}

// Moves the trace to another file and leaves a reference in both: the old file names the new one
// and the new file the old one. A null or empty name only closes the trace.
int32_t CTraceFile::SwitchFile(const char* a_pName) {
  // Name and counts are saved now because SetName and OpenFile overwrite them.
  const CEString t_Former = m_File.GetName();
  const int32_t t_Warnings = m_WarningCount;
  const int32_t t_Errors = m_ErrorCount;
  if (a_pName == nullptr || *a_pName == '\0') return Close();
  CEString t_Name;
  // A name that cannot be built fails here, with the current file still in use.
  if (!MakeThreadFileName(t_Name, a_pName)) return 0;
  // File names are compared exactly: on this system case makes another file.
  if (t_Name == t_Former) return 1;
  const bool t_WasOpen = m_File.IsOpen() != 0;
  if (t_WasOpen) {
    WriteAlways("New tracefile '%s'", static_cast<const char*>(t_Name));
    if (!Close()) return 0;
  }
  m_File.SetName(t_Name);
  if (!OpenFile()) return 0;
  WriteHeader();
  ++m_LineCounter;
  // The counts carry over, so a summary written later covers the earlier files too. The collected
  // messages were not touched.
  m_WarningCount = t_Warnings;
  m_ErrorCount = t_Errors;
  m_Path = t_Name;
  if (t_WasOpen) {
    WriteAlways("Previous tracefile '%s'", t_Former.IsEmpty() ? "(null)" : static_cast<const char*>(t_Former));
  }
  return 1;
}

// Walks the levels in order and stops at whichever comes first, the asked or the configured one.
// With WARNING configured, INFO meets WARNING first and is off. A configured level that is not in
// the table stops nothing, so each level in the table is on.
bool CTraceFile::IsLevelEnabled(const char* a_pLevel) const {
  for (const char* t_pEntry : kLevels) {
    // This test must precede the next one, or the configured level itself would be off.
    if (EqualsAsciiNoCase(t_pEntry, a_pLevel)) return true;
    if (EqualsAsciiNoCase(t_pEntry, m_Level)) return false;
  }
  return false;
}

void CTraceFile::StampLine() {
  timespec t_Now{};
  timespec_get(&t_Now, TIME_UTC);
  tm t_Local{};
  localtime_r(&t_Now.tv_sec, &t_Local);
  char t_Text[64];
  // tm_mon counts from 0 and tm_year from 1900, hence the two corrections.
  snprintf(t_Text, sizeof t_Text, "%02d.%02d.%04d %02d:%02d:%02d,%03d ", t_Local.tm_mday, t_Local.tm_mon + 1,
           t_Local.tm_year + 1900, t_Local.tm_hour, t_Local.tm_min, t_Local.tm_sec,
           static_cast<int>(t_Now.tv_nsec / 1000000));
  CopyCut(m_TimeText, sizeof m_TimeText, t_Text);
  // Counted before it is printed, so the first line of a file has number 1.
  ++m_LineCounter;
  snprintf(t_Text, sizeof t_Text, "%4d ", m_LineCounter);
  CopyCut(m_LineNumberText, sizeof m_LineNumberText, t_Text);
}

int32_t CTraceFile::WriteFormattedV(const char* a_pFormat, va_list a_Args) {
  if (!CanWrite()) return 1;
  m_Busy = 1;
  StampLine();
  std::string t_Line;
  if (!m_PlainLines) {
    t_Line += m_LineNumberText;
    t_Line += m_TimeText;
  }
  const size_t t_Room = t_Line.size() < kMaxLineLength ? kMaxLineLength - t_Line.size() : 0;
  std::string t_Message;
  FormatEscapedV(t_Message, std::min<size_t>(t_Room, kMessageRoom - 1), a_pFormat, a_Args);
  t_Line += t_Message;
  t_Line += "\r\n";
  const int32_t t_Result = m_File.Write(t_Line.data(), 1, static_cast<uint32_t>(t_Line.size()));
  m_Busy = 0;
  return t_Result;
}

// Skips the level check but not CanWrite, so headers and closing lines appear at any configured
// level.
int32_t CTraceFile::WriteAlways(const char* a_pFormat, ...) {
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  const int32_t t_Result = WriteFormattedV(a_pFormat, t_Args);
  va_end(t_Args);
  return t_Result;
}

int32_t CTraceFile::Info(const char* a_pFormat, ...) {
  va_list t_Args;
  va_start(t_Args, a_pFormat);
  const int32_t t_Result = WriteLevelV("INFO", a_pFormat, t_Args);
  va_end(t_Args);
  return t_Result;
}

int32_t CTraceFile::WriteLevelV(const char* a_pLevel, const char* a_pFormat, va_list a_Args) {
  // Checked before formatting, so a disabled level costs no text building.
  if (!CanWrite() || !IsLevelEnabled(a_pLevel)) return 1;
  return WriteFormattedV(a_pFormat, a_Args);
}

int32_t CTraceFile::CountedV(const char* a_pLevel, int32_t& a_Count, const char* a_pFormat, va_list a_Args) {
  if (!CanWrite() || !IsLevelEnabled(a_pLevel)) return 1;
  ++a_Count;
  if (!m_File.GetName().IsEmpty() && m_Messages.GetSize() < kMaxCollectedMessages) {
    va_list t_Copy;
    va_copy(t_Copy, a_Args);
    std::string t_Message;
    FormatEscapedV(t_Message, kMessageRoom - 1, a_pFormat, t_Copy);
    va_end(t_Copy);
    std::string t_Collected;
    AppendEscaped(t_Collected, m_File.GetName(), m_File.GetName().GetLength());
    t_Collected += " (" + std::to_string(m_LineCounter) + "): " + t_Message + " \r\n";
    m_Messages.Add(t_Collected.c_str());
  }
  return WriteFormattedV(a_pFormat, a_Args);
}

int32_t CTraceFile::ErrorV(const char* a_pFormat, va_list a_Args) {
  return CountedV("ERROR", m_ErrorCount, a_pFormat, a_Args);
}

int32_t CTraceFile::WarningV(const char* a_pFormat, va_list a_Args) {
  return CountedV("WARNING", m_WarningCount, a_pFormat, a_Args);
}

int32_t CTraceFile::WriteLine(const char* a_pText) {
  if (!CanWrite() || !IsLevelEnabled("NORMAL")) return 1;
  m_Busy = 1;
  StampLine();
  int32_t t_Result = m_File.Write(m_LineNumberText, 1, static_cast<uint32_t>(strlen(m_LineNumberText))) &&
                     m_File.Write(m_TimeText, 1, static_cast<uint32_t>(strlen(m_TimeText)));
  // Escaped piece by piece through a buffer of its own: a fault's report is
  // written this way while the heap may be unusable.
  const char* t_pText = a_pText != nullptr ? a_pText : "";
  for (size_t t_Left = strlen(t_pText); t_Result && t_Left > 0;) {
    char t_Piece[512];
    size_t t_Consumed = 0;
    const size_t t_Size = EscapeInto(t_Piece, sizeof t_Piece, t_pText, t_Left, t_Consumed);
    t_Result = m_File.Write(t_Piece, 1, static_cast<uint32_t>(t_Size));
    t_pText += t_Consumed;
    t_Left -= t_Consumed;
  }
  t_Result = t_Result && m_File.Write("\r\n", 1, 2);
  m_Busy = 0;
  return t_Result ? 1 : 0;
}

// Adds no stamp and no line end and leaves the line counter alone, so a caller can build a line
// from several pieces.
int32_t CTraceFile::WriteRaw(const void* a_pBytes, uint32_t a_Length) {
  if (!CanWrite() || !IsLevelEnabled("NORMAL")) return 1;
  return m_File.Write(a_pBytes, 1, a_Length);
}

int32_t CTraceFile::WriteSummary() {
  if (!CanWrite()) return 1;
  const char* const t_pHead = " \r\nSummary:\r\n";
  int32_t t_Result = m_File.Write(t_pHead, 1, static_cast<uint32_t>(strlen(t_pHead)));
  for (int32_t i = 0; i < m_Messages.GetSize(); ++i) {
    const CEString& t_Message = m_Messages.GetAt(i);
    // The write stands left of the && so that the remaining messages are still written after a
    // failure, while the result stays 0.
    t_Result = m_File.Write(static_cast<const char*>(t_Message), 1, t_Message.GetLength()) && t_Result;
  }
  CEString t_Counts;
  if (m_pListener != nullptr && m_Notify) {
    const CEString t_Name = m_pListener->GetName();
    t_Counts.Format("%s - %d error(s), %d warning(s)\r\n \r\n", t_Name.IsEmpty() ? "" : static_cast<const char*>(t_Name),
                    m_ErrorCount, m_WarningCount);
  } else {
    t_Counts.Format("%d error(s), %d warning(s)\r\n \r\n", m_ErrorCount, m_WarningCount);
  }
  return m_File.Write(static_cast<const char*>(t_Counts), 1, t_Counts.GetLength()) && t_Result;
}

// Starts a new summary within the same file; line numbers go on.
void CTraceFile::ResetSummary() {
  m_ErrorCount = 0;
  m_WarningCount = 0;
  m_Messages.RemoveAll();
}

// The start must come from the same clock as Now. From 10 s 900 ms to 12 s 100 ms gives 2000 - 800
// = 1200 ms, shown as "0:00:01,200".
CEString CTraceFile::FormatElapsed(int64_t a_Seconds, int32_t a_Nanoseconds) {
  int64_t t_NowSeconds = 0;
  int32_t t_NowNanoseconds = 0;
  Now(t_NowSeconds, t_NowNanoseconds);
  int64_t t_Milliseconds = (t_NowSeconds - a_Seconds) * 1000 + (t_NowNanoseconds - a_Nanoseconds) / 1000000;
  // The system clock can be set back between the two readings; that shows as zero.
  if (t_Milliseconds < 0) t_Milliseconds = 0;
  CEString t_Text;
  // Hours are not wrapped at 24: 3725042 ms gives "1:02:05,042".
  t_Text.Format("%d:%02d:%02d,%03d", static_cast<int>(t_Milliseconds / 3600000),
                static_cast<int>(t_Milliseconds / 60000 % 60), static_cast<int>(t_Milliseconds / 1000 % 60),
                static_cast<int>(t_Milliseconds % 1000));
  return t_Text;
}

void CTraceFile::Now(int64_t& a_Seconds, int32_t& a_Nanoseconds) {
  timespec t_Now{};
  timespec_get(&t_Now, TIME_UTC);
  a_Seconds = static_cast<int64_t>(t_Now.tv_sec);
  // Cut to whole milliseconds, 123456789 to 123000000, so differences between two readings have no
  // fraction to round.
  a_Nanoseconds = static_cast<int32_t>(t_Now.tv_nsec / 1000000 * 1000000);
}
