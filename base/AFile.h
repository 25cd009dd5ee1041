// AFile: the base library's file object over a POSIX file descriptor.
//
// Open modes carry fixed access, sharing and creation flags (the values below
// are the ones the trace lines print). A writer shares the file for reading
// only: it holds an exclusive flock taken without waiting, so a second writer
// of the same file fails to open instead of waiting or truncating it. Failed
// system calls are reported once through the calling thread's error state
// (error 121, "File error"); a thread without one gets the same results
// without messages. Every operation is virtual so that derived files can
// replace the low-level steps (Do...).
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/CEString.h"

class AFile {
 public:
  // Access, share and creation flags of the open modes.
  static constexpr uint32_t kGenericRead = 0x80000000u;
  static constexpr uint32_t kGenericWrite = 0x40000000u;
  static constexpr uint32_t kShareRead = 1;
  static constexpr uint32_t kShareWrite = 2;
  static constexpr uint32_t kCreateNew = 1;
  static constexpr uint32_t kCreateAlways = 2;
  static constexpr uint32_t kOpenExisting = 3;
  static constexpr uint32_t kOpenAlways = 4;

  // The open mode word.
  static constexpr int32_t kModeClosed = 0;
  static constexpr int32_t kModeRead = 1;
  static constexpr int32_t kModeWrite = 2;
  static constexpr int32_t kModeReadWrite = 3;
  static constexpr int32_t kModeAppend = 4;

  // Seek origins of DoSeek.
  static constexpr int32_t kSeekBegin = 0;
  static constexpr int32_t kSeekCurrent = 1;
  static constexpr int32_t kSeekEnd = 2;

  // What Tell answers when the position cannot be had.
  static constexpr uint64_t kInvalidPosition = 0xFFFFFFFFu;

  AFile();
  explicit AFile(const char* a_pName);
  // Name and user word; a file open for reading is opened again for reading
  // at the other's position.
  AFile(const AFile& a_Other);
  // Closes what this file held, then copies as the copy constructor does.
  AFile& operator=(const AFile& a_Other);
  virtual ~AFile();

  virtual int32_t OpenRead();
  virtual int32_t OpenWrite();
  virtual int32_t OpenAppend();
  virtual int32_t OpenReadWrite();
  // For writing a file that this call creates: 0 when the name exists
  // already, as a file or anything else (a symbolic link too).
  int32_t OpenNew();
  virtual int32_t CopyOpenState(const AFile& a_Other);
  // Reads up to a_ItemSize * a_Count bytes; a_BytesRead counts bytes. A file
  // that ends first sets the end-of-file flag and still succeeds.
  virtual int32_t Read(void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count, uint32_t& a_BytesRead);
  virtual int32_t Read(void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count);
  virtual int32_t Write(const void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count);
  virtual int32_t Flush();
  virtual int32_t WriteText(const char* a_pText, int32_t a_LineEnd);
  // One line into a_pBuffer (0xFF-filled first); a_Complete tells whether the
  // line ended within the buffer.
  virtual int32_t ReadText(char* a_pBuffer, uint32_t a_Size, int32_t& a_Complete);
  // Distances are 64-bit, given as low and high halves.
  virtual int32_t SeekFromStart(uint32_t a_Low, int32_t a_High);
  virtual int32_t SeekFromEnd(uint32_t a_Low, int32_t a_High);
  virtual int32_t SeekFromCurrent(uint32_t a_Low, int32_t a_High);
  // Opens a closed file for reading (it stays open); 0 on failure.
  virtual uint64_t GetLength();
  virtual int32_t IsEof();
  virtual int32_t IsOpen();
  // A C stream on a_pName; when that fails, once more with backslashes
  // turned into slashes. Null on failure.
  virtual FILE* OpenStream(const char* a_pName, const char* a_pMode);
  virtual void GetReadFlags(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation);
  virtual void GetWriteFlags(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation);
  virtual void GetReadWriteFlags(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation);
  virtual void GetAppendFlags(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation);
  // Stores the thread's last system error (errno) and its text.
  virtual const CEString& GetErrorText();
  // Fills the format's "%s" with the name and a_pErrorText; raises error 121
  // on the thread's error state with that message. Always 0.
  virtual int32_t ReportError(const char* a_pFormat, const char* a_pErrorText);
  virtual int32_t DoOpen(uint32_t& a_Access, uint32_t& a_Share, uint32_t& a_Creation);
  virtual int32_t DoClose();
  virtual int32_t DoRead(void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count, uint32_t& a_BytesRead);
  virtual int32_t DoWrite(const void* a_pBuffer, uint32_t a_ItemSize, uint32_t a_Count);
  virtual int32_t DoSeek(uint32_t a_Low, int32_t a_High, int32_t a_Origin);
  virtual int32_t WriteLine(const char* a_pText, int32_t a_LineEnd);
  // One line of at most a_Size - 1 bytes; CR LF, CR and LF all come back as
  // one LF, and the file is left at the start of the next line.
  virtual int32_t ReadLine(char* a_pBuffer, uint32_t a_Size);
  virtual uint64_t Tell();
  virtual void Reserved(intptr_t a_Unused);

  // Always 1: an open file is closed (failures are reported, not answered).
  int32_t Close();
  void SetName(const char* a_pName) { m_Name = a_pName; }
  const CEString& GetName() const { return m_Name; }
  uint32_t GetLastSystemError() const { return m_LastSystemError; }
  int32_t GetOpenMode() const { return m_OpenMode; }
  int32_t SetOpenMode(int32_t a_Mode) { return m_OpenMode = a_Mode; }
  int32_t GetUserWord() const { return m_UserWord; }
  void SetUserWord(int32_t a_Word) { m_UserWord = a_Word; }
  // For files that an environment variable names: a symbolic link at the
  // name is refused, and a file created is readable by its owner only.
  void SetTraceFileMode(bool a_On) { m_TraceFileMode = a_On; }

  static int32_t Exists(const char* a_pName);
  static int32_t Delete(const char* a_pName);
  static FILE* OpenStreamFor(const char* a_pName, const char* a_pMode);

 protected:
  // Opens in one of the four modes: the shared steps of the Open operations.
  int32_t OpenInMode(int32_t a_Mode);
  // True when this object is the calling thread's trace file.
  bool IsThreadTraceFile() const;

  CEString m_Name;
  int m_Handle = -1;
  uint32_t m_LastSystemError = 0;
  int32_t m_Eof = 0;
  CEString m_ErrorText;
  int32_t m_UserWord = 0;
  int32_t m_OpenMode = kModeClosed;
  bool m_TraceFileMode = false;
};

// The account file, read line by line.
class CPasswdFile : public AFile {
 public:
  int32_t Open();
  // The part of a_Line after the a_Index-th colon up to the next colon; a
  // part that no colon follows gives an empty string.
  static CEString GetField(int32_t a_Index, const char* a_pLine);
};

// A file that never hands out a C stream.
class CUnixTmpFile : public AFile {
 public:
  FILE* OpenStream(const char* a_pName, const char* a_pMode) override;
};
