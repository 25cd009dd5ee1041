/*
 * Turns Windows-style access, share and creation words into POSIX calls on one descriptor,
 * m_Handle. An Open method picks a mode, a Get...Flags method supplies its three words, and DoOpen
 * hands them to OpenDescriptor; reads, writes, seeks and the line methods then go through DoRead,
 * DoWrite and DoSeek. When one of those steps fails, GetErrorText turns errno into
 * m_LastSystemError and m_ErrorText, and ReportError raises the message and supplies the 0 that is
 * returned. m_Eof is set by a read that gets 0 bytes and cleared by a seek or a close, so it
 * records what a read met, not where the position is.
 */
#include "base/AFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "base/CError.h"
#include "base/Utility.h"
#include "platform/SystemError.h"

namespace {

constexpr const char* kSource = "..\\AFile";
constexpr int32_t kFileError = 121;
constexpr int32_t kCannotDelete = 120;

// The Windows codes that Delete's messages branch on.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;

const char* OrNull(const char* a_pText, const char* a_pNull) { return a_pText != nullptr ? a_pText : a_pNull; }

// The halves are joined as unsigned bits and only the result is read as signed, so a negative high
// half neither spoils the low one nor gets shifted while negative. Low 0xFFFFFFFF with high -2
// gives 0xFFFFFFFEFFFFFFFF, which is -(2^32 + 1).
int64_t Distance(uint32_t a_Low, int32_t a_High) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(a_High)) << 32) | a_Low);
}

// Opens a descriptor with the Windows-style flags. A writer that does not
// share writing takes an exclusive flock without waiting before anything is
// truncated, so a second writer fails instead of emptying the first one's file.
int OpenDescriptor(const char* a_pPath, uint32_t a_Access, uint32_t a_Share, uint32_t a_Creation,
                   bool a_TraceFileMode) {
  const bool t_Read = (a_Access & AFile::kGenericRead) != 0;
  const bool t_Write = (a_Access & AFile::kGenericWrite) != 0;
  int t_Flags = O_CLOEXEC | (t_Read && t_Write ? O_RDWR : t_Write ? O_WRONLY : O_RDONLY);
  // kCreateAlways does not ask for O_TRUNC here, because open would apply it before the lock is
  // held. kOpenExisting adds no flag, so a missing file fails with ENOENT.
  if (a_Creation == AFile::kCreateAlways || a_Creation == AFile::kOpenAlways) t_Flags |= O_CREAT;
  if (a_Creation == AFile::kCreateNew) t_Flags |= O_CREAT | O_EXCL;
  // A trace path is opened without waiting: a FIFO put there must not hold
  // the thread until someone reads it.
  if (a_TraceFileMode) t_Flags |= O_NOFOLLOW | O_NONBLOCK;
  // Counts only when this call creates the file, and the umask still removes bits from it.
  const mode_t t_Mode = a_TraceFileMode ? 0600 : 0666;
  int t_Fd;
  do {
    t_Fd = open(a_pPath, t_Flags, t_Mode);
  } while (t_Fd < 0 && errno == EINTR);
  if (t_Fd < 0) return -1;

  // The first check that fails sets this and skips the later ones, so one exit below closes the
  // descriptor for all of them.
  int t_Error = 0;
  struct stat t_Stat;
  // The descriptor is asked, not the path, so the answer describes the file that was opened even
  // if the name has been given to another one since.
  if (fstat(t_Fd, &t_Stat) != 0) {
    t_Error = errno;
  } else if (S_ISDIR(t_Stat.st_mode)) {
    t_Error = EISDIR;  // a directory is no file to read or write
  } else if (a_TraceFileMode && !S_ISREG(t_Stat.st_mode)) {
    t_Error = ENXIO;  // what opening a FIFO without a reader says
  } else if (a_TraceFileMode && fcntl(t_Fd, F_SETFL, fcntl(t_Fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    // Only the opening had to be nonblocking; when the flag cannot be cleared again the whole
    // opening counts as failed.
    t_Error = errno;
  } else if (t_Write && (a_Share & AFile::kShareWrite) == 0) {
    // The lock belongs to the open file description, so a second opening conflicts even within one
    // process. It is advisory: readers do not ask for it and are not held up by it.
    int t_Result;
    do {
      t_Result = flock(t_Fd, LOCK_EX | LOCK_NB);
    } while (t_Result != 0 && errno == EINTR);
    if (t_Result != 0) t_Error = errno;
  }
  // Pipes and devices are left out because ftruncate fails on them, which would make it impossible
  // to open one for writing with kCreateAlways.
  if (t_Error == 0 && a_Creation == AFile::kCreateAlways && S_ISREG(t_Stat.st_mode) && ftruncate(t_Fd, 0) != 0) {
    t_Error = errno;
  }
  if (t_Error != 0) {
    // close may change errno, so the saved code is put back after it for the caller to read.
    close(t_Fd);
    errno = t_Error;
    return -1;
  }
  return t_Fd;
}

// The Windows code for a failed unlink: a missing file is 2 when its
// directory exists, 3 when the directory itself is missing.
int DeleteErrorCode(const char* a_pName, int a_Errno) {
  // A part of the path that is no directory, as in file.txt/x, counts as a missing path.
  if (a_Errno == ENOTDIR) return kPathNotFound;
  // Other failures keep their errno value; just the two missing cases are translated.
  if (a_Errno != ENOENT) return a_Errno;
  CEString t_Directory(a_pName);
  const int32_t t_Slash = t_Directory.ReverseFind('/');
  if (t_Slash < 0) return kFileNotFound;
  // A slash at index 0 keeps one character, so "/x" asks about "/" and not about an empty path;
  // "a/b/x" asks about "a/b".
  t_Directory.SetLength(t_Slash == 0 ? 1 : t_Slash);
  struct stat t_Stat;
  return (stat(t_Directory, &t_Stat) == 0 && S_ISDIR(t_Stat.st_mode)) ? kFileNotFound : kPathNotFound;
}

// Moves a_ItemSize * a_Count bytes through a_Step (read or write at an
// offset), over partial transfers and interrupted calls; a step of 0 bytes
// ends the transfer. The errno of the failure, or 0.
template <class Step>
int Transfer(void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count, Step a_Step) {
  // Multiplied in 64 bits: 0x10000 items of 0x10000 bytes are 2^32 bytes, which would wrap to 0 in
  // 32 bits and pass for an empty transfer.
  const uint64_t t_Total = static_cast<uint64_t>(a_ItemSize) * a_Count;
  // Settled before the null test and without a system call, so a null buffer is accepted when
  // there is nothing to move.
  if (t_Total == 0) return 0;
  if (t_Total > UINT32_MAX) return EOVERFLOW;  // byte counts are 32-bit
  if (a_pBuffer == nullptr) return EFAULT;
  char* t_pBytes = static_cast<char*>(a_pBuffer);
  for (uint64_t t_Done = 0; t_Done < t_Total;) {
    const ssize_t t_Moved = a_Step(t_pBytes, t_Done, t_Total - t_Done);
    // An interrupted call moved nothing, so the same offset is asked for again.
    if (t_Moved < 0 && errno == EINTR) continue;
    if (t_Moved < 0) return errno;
    // The short transfer still counts as success. DoRead has noted the end of the file in its own
    // step by then, and DoWrite turns 0 into a failure before it gets here.
    if (t_Moved == 0) break;
    t_Done += static_cast<uint64_t>(t_Moved);
  }
  return 0;
}

}  // namespace

AFile::AFile() = default;

AFile::AFile(const char* a_pName) : m_Name(a_pName) {}

// A source open for writing gives a closed copy. OpenRead runs as AFile's own version here, even
// when a derived object is being built, because virtual calls in a constructor do not reach
// overrides.
AFile::AFile(const AFile& a_Other) : m_Name(a_Other.m_Name), m_UserWord(a_Other.m_UserWord) {
  if (a_Other.m_OpenMode == kModeRead && OpenRead()) {
    // The copy has a descriptor of its own, so from here on the two positions move independently.
    const uint64_t t_Position = const_cast<AFile&>(a_Other).Tell();
    SeekFromStart(static_cast<uint32_t>(t_Position), static_cast<int32_t>(t_Position >> 32));
  }
}

AFile& AFile::operator=(const AFile& a_Other) {
  // Without this, Close would drop the position that is about to be copied.
  if (this == &a_Other) return *this;
  Close();
  m_Name = a_Other.m_Name;
  m_UserWord = a_Other.m_UserWord;
  m_OpenMode = kModeClosed;
  m_LastSystemError = 0;
  m_ErrorText = "";
  // A file that was reopened but could not be positioned is closed rather than left open at the
  // wrong place.
  if (!CopyOpenState(a_Other)) Close();
  return *this;
}

// The virtual steps inside Close are AFile's own by now; a derived class with its own DoClose has
// to close in its own destructor.
AFile::~AFile() { Close(); }

int32_t AFile::OpenInMode(int32_t a_Mode) {
  // Only the read-write mode reports a missing name; the other modes answer 0 without raising an
  // error.
  if (m_Name.IsEmpty()) {
    if (a_Mode == kModeReadWrite) ReportError("The filename is missing.", "");
    return 0;
  }
  // The old descriptor goes first: if it was a writer's, its lock would refuse a new writer on the
  // same file, even from this same object.
  if (IsOpen() && !Close()) return 0;
  uint32_t t_Access = 0, t_Share = 0, t_Creation = 0;
  switch (a_Mode) {
    case kModeRead: GetReadFlags(t_Access, t_Share, t_Creation); break;
    case kModeWrite: GetWriteFlags(t_Access, t_Share, t_Creation); break;
    case kModeReadWrite: GetReadWriteFlags(t_Access, t_Share, t_Creation); break;
    default: GetAppendFlags(t_Access, t_Share, t_Creation); break;
  }
  if (!DoOpen(t_Access, t_Share, t_Creation)) return 0;
  // Append is a starting position, not O_APPEND: after a later seek, writes land on top of
  // existing bytes.
  if (a_Mode == kModeAppend) SeekFromEnd(0, 0);
  m_OpenMode = a_Mode;
  return 1;
}

int32_t AFile::OpenRead() { return OpenInMode(kModeRead); }
int32_t AFile::OpenWrite() { return OpenInMode(kModeWrite); }
int32_t AFile::OpenAppend() { return OpenInMode(kModeAppend); }
int32_t AFile::OpenReadWrite() { return OpenInMode(kModeReadWrite); }

int32_t AFile::OpenNew() {
  if (m_Name.IsEmpty()) return 0;
  if (IsOpen() && !Close()) return 0;
  uint32_t t_Access = 0, t_Share = 0, t_Creation = 0;
  GetWriteFlags(t_Access, t_Share, t_Creation);
  // Only the creation word differs from OpenWrite, so access and lock are the same. An existing
  // name fails in DoOpen, which reports it.
  t_Creation = kCreateNew;
  if (!DoOpen(t_Access, t_Share, t_Creation)) return 0;
  m_OpenMode = kModeWrite;
  return 1;
}

int32_t AFile::CopyOpenState(const AFile& a_Other) {
  // A closed source, or one open for writing, has nothing to reopen; that counts as success and
  // leaves this file as it is.
  if (a_Other.m_OpenMode != kModeRead) return 1;
  if (!OpenRead()) return 0;
  const uint64_t t_Position = const_cast<AFile&>(a_Other).Tell();
  return SeekFromStart(static_cast<uint32_t>(t_Position), static_cast<int32_t>(t_Position >> 32));
}

int32_t AFile::Close() {
  // The result of DoClose is dropped because m_Handle is -1 after it either way, so a repeated
  // Close does nothing.
  if (IsOpen()) DoClose();
  m_OpenMode = kModeClosed;
  return 1;
}

int32_t AFile::Read(void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count, uint32_t& a_BytesRead) {
  return DoRead(a_pBuffer, a_ItemSize, a_Count, a_BytesRead);
}

int32_t AFile::Read(void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count) {
  // The count is dropped, so a caller of this form learns of a short read only through IsEof.
  uint32_t t_BytesRead = 0;
  return DoRead(a_pBuffer, a_ItemSize, a_Count, t_BytesRead);
}

int32_t AFile::Write(const void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count) {
  return DoWrite(a_pBuffer, a_ItemSize, a_Count);
}

int32_t AFile::Flush() {
  IsOpen();  // nothing is buffered
  return 1;
}

int32_t AFile::WriteText(const char* a_pText, int32_t a_LineEnd) { return WriteLine(a_pText, a_LineEnd); }

int32_t AFile::ReadText(char* a_pBuffer, uint32_t a_Size, int32_t& a_Complete) {
  a_Complete = 0;
  if (a_pBuffer == nullptr || a_Size == 0) return 0;  // no room even for the terminating zero
  memset(a_pBuffer, 0xFF, a_Size);
  if (!IsEof() && ReadLine(a_pBuffer, a_Size)) {
    const size_t t_Length = strlen(a_pBuffer);
    if (t_Length == 0) {
      a_Complete = IsEof();
    } else if (a_pBuffer[t_Length - 1] == '\n') {
      a_Complete = 1;
    } else {
      // No line end was stored: either the buffer filled up, giving 0, or the file ended behind an
      // unterminated last line, giving 1. With 8 bytes, "first line" comes back as "first l" and
      // 0.
      a_Complete = IsEof() ? 1 : 0;
    }
    return 1;
  }
  // Only the end of the file leaves an empty text; after another failure the buffer keeps the fill
  // or what the read put there.
  if (IsEof()) a_pBuffer[0] = '\0';
  return 0;
}

int32_t AFile::SeekFromStart(uint32_t a_Low, int32_t a_High) { return DoSeek(a_Low, a_High, kSeekBegin); }
int32_t AFile::SeekFromEnd(uint32_t a_Low, int32_t a_High) { return DoSeek(a_Low, a_High, kSeekEnd); }
int32_t AFile::SeekFromCurrent(uint32_t a_Low, int32_t a_High) { return DoSeek(a_Low, a_High, kSeekCurrent); }

uint64_t AFile::GetLength() {
  if (!IsOpen() && !OpenRead()) {
    CError::Warning("Warning: Cannot get file length: File '%s' not opened", OrNull(m_Name, "(null)"));
    return 0;
  }
  // fstat does not move the position, so the length can be asked for in the middle of reading.
  struct stat t_Stat;
  if (fstat(m_Handle, &t_Stat) != 0) {
    GetErrorText();
    return ReportError("Cannot read the file %s: %s.", m_ErrorText);
  }
  return static_cast<uint64_t>(t_Stat.st_size);
}

// The flag needs a read that runs past the last byte: on "abc" a read of 3 bytes leaves it 0, a
// read of 4 sets it.
int32_t AFile::IsEof() { return (IsOpen() && m_Eof != 0) ? 1 : 0; }

int32_t AFile::IsOpen() { return m_Handle != -1 ? 1 : 0; }

FILE* AFile::OpenStream(const char* a_pName, const char* a_pMode) { return OpenStreamFor(a_pName, a_pMode); }

FILE* AFile::OpenStreamFor(const char* a_pName, const char* a_pMode) {
  if (a_pName == nullptr || a_pMode == nullptr) return nullptr;
  FILE* t_pStream = fopen(a_pName, a_pMode);
  // The name is tried as given first, because a backslash is an ordinary character in a POSIX
  // name.
  if (t_pStream == nullptr && strchr(a_pName, '\\') != nullptr) {
    CEString t_Name(a_pName);
    t_Name.Replace('\\', '/');
    t_pStream = fopen(t_Name, a_pMode);
  }
  return t_pStream;
}

void AFile::GetReadFlags(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation) {
  a_Access = kGenericRead;
  // OpenDescriptor looks at the share word for writers only, so a reader takes no lock.
  a_Share = kShareRead | kShareWrite;
  a_Creation = kOpenExisting;
}

void AFile::GetWriteFlags(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation) {
  a_Access = kGenericWrite;
  // Leaving out kShareWrite is what makes OpenDescriptor take the exclusive lock.
  a_Share = kShareRead;
  a_Creation = kCreateAlways;
}

void AFile::GetReadWriteFlags(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation) {
  a_Access = kGenericRead | kGenericWrite;
  a_Share = kShareRead;
  a_Creation = kCreateAlways;
}

void AFile::GetAppendFlags(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation) {
  a_Access = kGenericRead | kGenericWrite;
  a_Share = kShareRead;
  // Creates a missing file but keeps the bytes of an existing one, since only kCreateAlways
  // truncates.
  a_Creation = kOpenAlways;
}

const CEString& AFile::GetErrorText() {
  // Copied before anything else, as building the text may change errno. Callers must come here
  // right after the failing call or put errno back first.
  const int t_Errno = errno;
  m_LastSystemError = static_cast<uint32_t>(t_Errno);
  m_ErrorText = platform::SystemErrorText(t_Errno).c_str();
  return m_ErrorText;
}

int32_t AFile::ReportError(const char* a_pFormat, const char* a_pErrorText) {
  if (CError::Get() == nullptr || a_pFormat == nullptr) return 0;
  const char* t_pName = OrNull(m_Name, "null");
  const char* t_pText = OrNull(a_pErrorText, "null");
  const CEString t_Message = FillFormat(a_pFormat, t_pName, t_pText);
  CError::SetErrorText(t_Message);
  // The message is an argument and not the format, so a percent sign in a file name is not taken
  // for a conversion.
  CError::Error("%s", static_cast<const char*>(t_Message));
  CError::SetError(kFileError, kSource, __LINE__, nullptr);
  return 0;
}

bool AFile::IsThreadTraceFile() const {
  CError* t_pError = CError::Get();
  // Compares addresses, so another AFile with the same name is not the trace file.
  return t_pError != nullptr && &t_pError->GetTraceFile().GetFile() == this;
}

int32_t AFile::DoOpen(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation) {
  const char* t_pName = m_Name;
  m_Handle = t_pName != nullptr ? OpenDescriptor(t_pName, a_Access, a_Share, a_Creation, m_TraceFileMode) : -1;
  // Saved at once, because the error state and trace calls below may change errno before
  // GetErrorText needs it.
  int t_Errno = t_pName != nullptr ? errno : ENOENT;
  CError* t_pError = CError::Get();
  if (m_Handle != -1 && t_pError != nullptr && !IsThreadTraceFile()) {
    // A second writer of the trace file goes on behind its end.
    const CEString& t_TraceName = t_pError->GetTraceFile().GetFile().GetName();
    if (!t_TraceName.IsEmpty() && t_TraceName == m_Name) SeekFromEnd(0, 0);
  }
  // The trace file's own opening is not traced: its header is its first line.
  if (!IsThreadTraceFile()) {
    // Written before the retry below, so a name with backslashes can show Handle -1 here and still
    // be opened.
    CError::Trace("Open file %s with Openmode %x Sharemode %x Creationmode %x: Handle %d", OrNull(t_pName, "(null)"),
                  a_Access, a_Share, a_Creation, m_Handle);
  }
  if (m_Handle == -1 && t_pName != nullptr && strchr(t_pName, '\\') != nullptr) {
    CEString t_Name(t_pName);
    t_Name.Replace('\\', '/');
    m_Handle = OpenDescriptor(t_Name, a_Access, a_Share, a_Creation, m_TraceFileMode);
    t_Errno = errno;
  }
  if (m_Handle == -1) {
    errno = t_Errno;
    GetErrorText();
    return ReportError("The file %s cannot be opened: %s.", m_ErrorText);
  }
  return 1;
}

int32_t AFile::DoClose() {
  const int t_Result = close(m_Handle);  // not repeated on EINTR: the descriptor is gone either way
  const int t_Errno = errno;
  // The object is marked closed before the failure is reported, so no path leaves a stale
  // descriptor number behind.
  m_Eof = 0;
  m_Handle = -1;
  if (t_Result != 0) {
    errno = t_Errno;
    GetErrorText();
    return ReportError("Cannot close the file %s: %s.", m_ErrorText);
  }
  return 1;
}

int32_t AFile::DoRead(void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count, uint32_t& a_BytesRead) {
  // Counted up in the step, so after a failure it still tells how many bytes arrived. Transfer's
  // 32-bit limit keeps the sum from overflowing.
  a_BytesRead = 0;
  const int t_Errno = Transfer(a_pBuffer, a_ItemSize, a_Count, [&](char* a_pBytes, uint64_t a_Done, uint64_t a_Rest) {
    const ssize_t t_Read = read(m_Handle, a_pBytes + a_Done, a_Rest);
    if (t_Read == 0) m_Eof = 1;
    if (t_Read > 0) a_BytesRead += static_cast<uint32_t>(t_Read);
    return t_Read;
  });
  if (t_Errno == 0) return 1;
  errno = t_Errno;
  GetErrorText();
  return ReportError("Cannot read the file %s: %s.", m_ErrorText);
}

int32_t AFile::DoWrite(const void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count) {
  const int t_Errno = Transfer(const_cast<void*>(a_pBuffer), a_ItemSize, a_Count,
                               [&](char* a_pBytes, uint64_t a_Done, uint64_t a_Rest) -> ssize_t {
                                 const ssize_t t_Written = write(m_Handle, a_pBytes + a_Done, a_Rest);
                                 if (t_Written != 0) return t_Written;
                                 errno = ENOSPC;  // no progress: asking again would spin
                                 return -1;
                               });
  if (t_Errno == 0) return 1;
  errno = t_Errno;
  GetErrorText();
  return ReportError("Cannot write into the %s file: %s.", m_ErrorText);
}

int32_t AFile::DoSeek(uint32_t a_Low, int32_t a_High, int32_t a_Origin) {
  const int t_Whence = a_Origin == kSeekBegin ? SEEK_SET : a_Origin == kSeekEnd ? SEEK_END : SEEK_CUR;
  const off_t t_Result = lseek(m_Handle, static_cast<off_t>(Distance(a_Low, a_High)), t_Whence);
  // Cleared even when the seek fails, so the next read has to find the end again.
  m_Eof = 0;
  if (t_Result == static_cast<off_t>(-1)) {
    GetErrorText();
    return ReportError("Cannot search through the file %s: %s", m_ErrorText);
  }
  return 1;
}

int32_t AFile::WriteLine(const char* a_pText, int32_t a_LineEnd) {
  // A null text has length 0, and Write does not touch the pointer then, so null with a_LineEnd
  // set writes just CR LF.
  const uint32_t t_Length = a_pText != nullptr ? static_cast<uint32_t>(strlen(a_pText)) : 0;
  if (!Write(a_pText, 1, t_Length)) return 0;
  return a_LineEnd ? Write("\r\n", 1, 2) : 1;
}

int32_t AFile::ReadLine(char* a_pBuffer, uint32_t a_Size) {
  if (a_Size == 0) return 1;
  uint32_t t_Read = 0;
  // Reads as far ahead as the buffer allows; what lies behind the first line end is given back by
  // a seek, so the file must be seekable whenever the read takes more than one line.
  if (!DoRead(a_pBuffer, 1, a_Size - 1, t_Read)) return 0;
  a_pBuffer[t_Read] = '\0';
  // The first line end decides; a CR LF split by the buffer's end is read
  // again whole on the next call.
  uint32_t t_End = 0;
  while (t_End < t_Read && a_pBuffer[t_End] != '\r' && a_pBuffer[t_End] != '\n') ++t_End;
  // No line end found: a piece of a longer line, or an unterminated last line, in which case m_Eof
  // is set.
  if (t_End == t_Read) return 1;
  uint32_t t_Consumed;
  if (a_pBuffer[t_End] == '\r' && t_End + 1 < t_Read && a_pBuffer[t_End + 1] == '\n') {
    t_Consumed = t_End + 2;
  } else if (a_pBuffer[t_End] == '\r' && t_End + 1 == t_Read && t_Read == a_Size - 1) {
    // Only a full buffer gets here. A CR that ends a short read is the file's last byte and is
    // treated as a plain line end below.
    if (t_End > 0) {
      // The CR goes back, to be read with the LF that may follow it.
      a_pBuffer[t_End] = '\0';
      // Both halves at -1 form a 64-bit -1. "ab\r\n" with size 4 gives "ab" here, and the next
      // call reads CR LF and gives one LF.
      return SeekFromCurrent(static_cast<uint32_t>(-1), -1) ? 1 : 0;
    }
    // A buffer with room for one byte only: putting the CR back would return
    // the same empty text forever, so the byte after it is looked at here.
    char t_Next = '\0';
    uint32_t t_NextRead = 0;
    if (!DoRead(&t_Next, 1, 1, t_NextRead)) return 0;
    a_pBuffer[0] = '\n';
    a_pBuffer[1] = '\0';
    // An LF is consumed together with its CR, another byte goes back, and at the end of the file
    // there is nothing to return.
    if (t_NextRead == 1 && t_Next != '\n') return SeekFromCurrent(static_cast<uint32_t>(-1), -1) ? 1 : 0;
    return 1;
  } else {
    t_Consumed = t_End + 1;
  }
  a_pBuffer[t_End] = '\n';
  // Stays inside the buffer: t_End is at most a_Size - 2, since at most a_Size - 1 bytes were
  // read.
  a_pBuffer[t_End + 1] = '\0';
  // "a\r\nb\nc" gives t_Read 6 and t_Consumed 3, so the file moves back by 3 to the "b".
  const int64_t t_Back = -static_cast<int64_t>(t_Read - t_Consumed);
  // Skipping the seek keeps m_Eof as the read left it, and lets a file that cannot seek deliver a
  // line that used up the whole read.
  if (t_Back == 0) return 1;
  return SeekFromCurrent(static_cast<uint32_t>(t_Back), static_cast<int32_t>(t_Back >> 32)) ? 1 : 0;
}

uint64_t AFile::Tell() {
  if (!IsOpen()) {
    CError::Warning("Warning: Cannot get file pointer/ftell: File '%s' not opened", OrNull(m_Name, "(null)"));
    return 0;
  }
  const off_t t_Position = lseek(m_Handle, 0, SEEK_CUR);
  // A pipe has no position; that is answered by value alone, without raising an error.
  if (t_Position == static_cast<off_t>(-1)) return kInvalidPosition;
  return static_cast<uint64_t>(t_Position);
}

void AFile::Reserved(intptr_t) {}

int32_t AFile::Exists(const char* a_pName) {
  struct stat t_Stat;
  // lstat does not follow links, so a symbolic link whose target is missing still exists here.
  return (a_pName != nullptr && lstat(a_pName, &t_Stat) == 0) ? 1 : 0;
}

int32_t AFile::Delete(const char* a_pName) {
  if (a_pName != nullptr && unlink(a_pName) == 0) {
    CError::Info("AFile: Deleting file '%s'", a_pName);
    return 1;
  }
  // Saved before DeleteErrorCode, whose stat may change errno; the final message needs the code of
  // the unlink.
  const int t_Errno = a_pName != nullptr ? errno : ENOENT;
  const int t_Code = DeleteErrorCode(OrNull(a_pName, ""), t_Errno);
  if (t_Code == kFileNotFound) {
    CError::Info("SystemError: %d. The system cannot find the file specified. ", t_Code);
  } else if (t_Code == kPathNotFound) {
    CError::Info("SystemError: %d. The system cannot find the path specified. ", t_Code);
  } else {
    CError::Info("WIN: SystemError: %d. Please refer to MSDN concerning this errorcode.", t_Code);
  }
  CError::Error("Cannot delete the file %s: %s", OrNull(a_pName, "(null)"), platform::SystemErrorText(t_Errno).c_str());
  CError::SetError(kCannotDelete, kSource, __LINE__, nullptr);
  return 0;
}

int32_t CPasswdFile::Open() {
  SetName("/etc/passwd");
  return OpenRead();
}

CEString CPasswdFile::GetField(int32_t a_Index, const char* a_pLine) {
  if (a_pLine == nullptr || a_Index < 0) return CEString();
  const char* t_pStart = a_pLine;
  // Each round steps past one colon. For "root:x:0:0", index 2 starts at "0:0" and gives "0";
  // index 3 starts at the last "0", which no colon closes, and gives an empty string.
  for (int32_t i = 0; i < a_Index; ++i) {
    t_pStart = strchr(t_pStart, ':');
    if (t_pStart == nullptr) return CEString();
    ++t_pStart;
  }
  const char* t_pEnd = strchr(t_pStart, ':');
  if (t_pEnd == nullptr) return CEString();
  return CEString(t_pStart, static_cast<int32_t>(t_pEnd - t_pStart));
}

FILE* CUnixTmpFile::OpenStream(const char*, const char*) { return nullptr; }
