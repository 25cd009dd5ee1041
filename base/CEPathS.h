// Paths and the working directory.
//
// CEPathString is a CEString that holds a path and remembers the last system
// error of its own operations; CEWorkingDir changes the process's current
// directory and changes back when it is destroyed; CPathUtils splits and
// builds paths and works on directories.
//
// Path texts accept both '\' and '/' as separators; separators this code
// writes are '/'. A leading "X:" is a drive, as a pure text rule. Failed
// directory operations raise error 118 on the calling thread's error state
// and write a message line; operations answer 1 for success, 0 for failure.
#pragma once

#include <cstdint>

#include "base/CEString.h"
#include "base/CEStringArray.h"

namespace platform {
struct FileStatus;
}

class CEPathString : public CEString {
 public:
  CEPathString() = default;
  CEPathString(const char* a_pText) : CEString(a_pText) {}  // NOLINT: a path is made from its text
  // Copies the text only; the error starts at 0.
  CEPathString(const CEPathString& a_Other) : CEString(a_Other) {}
  // The directory followed by a separator, then the name.
  CEPathString(const char* a_pDirectory, const char* a_pName);
  CEPathString(const char* a_pDirectory, const char* a_pName, const char* a_pExtension);
  ~CEPathString() override = default;

  CEPathString& operator=(const CEPathString& a_Other);
  CEPathString& operator=(const CEString& a_Other);
  CEPathString& operator=(const char* a_pText);
  CEPathString& Assign(const char* a_pText);
  bool operator!=(const char* a_pText) const { return !Equals(a_pText); }

  // Appends a separator (unless the path ends in one or ':', or the
  // component starts with one) and the component. An empty path, an empty
  // component and one holding ':' change nothing.
  CEPathString& AppendPath(const char* a_pComponent);
  CEPathString& AppendPath(const CEString& a_Component) { return AppendPath(static_cast<const char*>(a_Component)); }
  // A dot is put before an extension that lacks one; empty removes it.
  CEPathString& SetExtension(const char* a_pExtension);
  CEPathString& SetDirectory(const char* a_pDirectory);
  CEPathString& SetFileName(const char* a_pFileName);
  CEPathString& SetBaseName(const char* a_pName);

  CEString GetDrive() const;
  CEString GetDirectory() const;
  CEString GetName() const;
  CEString GetExtension() const;
  CEString GetFileName() const;
  CEString GetDirectoryPath() const;
  CEString GetRoot() const;
  CEString GetParentDirectory() const;
  uint32_t GetError() const { return m_Error; }

  int32_t IsRooted() const;
  int32_t IsDirectory() const;
  // Asked of the file system's status: the current directory stays.
  int32_t Exists() const;
  int32_t IsValidFileName() const;
  int32_t ChangeDirectory(const char* a_pDirectory, int32_t a_Create);
  int32_t ChangeDirectory(int32_t a_Create);
  int32_t SetToCurrentDirectory();
  int32_t MakeDirectory();
  int32_t MakeAbsolute();
  // Relative to the current directory, or to a_pBase: "../" per level up.
  int32_t MakeRelative();
  int32_t MakeRelative(const char* a_pBase);
  // Resolves "." and ".." parts; 0 when a ".." cannot be resolved.
  int32_t Normalize();

  // Stores the system's last error; with a format, raises error 118 and
  // writes the format's two "%s" filled with the argument and the error's
  // text. Answers 0.
  virtual int32_t ReportError(const char* a_pFormat, const char* a_pArgument);

  // The number of directory levels in a path rest such as "a/b/".
  static int32_t CountLevels(const CEString& a_Rest);

 private:
  uint32_t m_Error = 0;
};

CEPathString& AppendPath(CEPathString& a_Path, const char* a_pComponent);

class CEWorkingDir : public CEPathString {
 public:
  // Saves the current directory, then changes into a_pDirectory.
  explicit CEWorkingDir(const char* a_pDirectory);
  CEWorkingDir();
  // Changes back through every saved directory.
  ~CEWorkingDir() override;
  CEWorkingDir(const CEWorkingDir&) = delete;
  CEWorkingDir& operator=(const CEWorkingDir&) = delete;

  // Saves the present text and changes into a_pDirectory (when given); a
  // failed change forgets the saved entry again. Answers 1.
  int32_t PushDirectory(const char* a_pDirectory, int32_t a_Create);
  void PopDirectory();
  int32_t SaveDirectory(const char* a_pText) { return m_Saved.Push(a_pText); }
  void DropDirectory() { m_Saved.RemoveLast(); }
  CEString& GetLastDirectory() { return m_Saved.Top(); }

 private:
  CEStringStack m_Saved;
};

class CPathUtils {
 public:
  // Drive ("C:"), directory (up to its last separator), name, and extension
  // (from the last '.' of the last component); a null path gives four empty texts.
  static void SplitPath(const char* a_pPath, CEString& a_Drive, CEString& a_Directory, CEString& a_Name,
                        CEString& a_Extension);
  static void SplitDirectoryName(const char* a_pPath, CEString& a_Directory, CEString& a_Name);
  static void SplitNameExtension(const char* a_pPath, CEString& a_Name, CEString& a_Extension);
  static void SplitBaseExtension(const char* a_pPath, CEString& a_Base, CEString& a_Extension);
  static void SplitDriveDirectory(const char* a_pPath, CEString& a_Drive, CEString& a_Directory);
  // A separator after a directory that lacks one, a dot before an extension.
  static CEString MakePath(const char* a_pDrive, const char* a_pDirectory, const char* a_pName,
                           const char* a_pExtension);

  // Empty, with error 118, when the system gives none.
  static CEString GetCurrentDirectory();
  // 0 when the name does not fit a_Size bytes with its NUL (nothing is cut).
  static int32_t GetCurrentDirectory(char* a_pBuffer, int32_t a_Size);
  static int32_t ChangeDirectory(const char* a_pDirectory);
  // With a_Climb, a failed change tries each parent in turn.
  static int32_t EnterDirectory(const char* a_pDirectory, int32_t a_Climb);
  // Makes every missing directory of the path; an absolute path keeps its root.
  static int32_t MakeDirectory(const char* a_pPath);
  static int32_t MakeDirectory(const CEString& a_Path) { return MakeDirectory(static_cast<const char*>(a_Path)); }
  static int32_t RemoveDirectory(const char* a_pPath);
  static int32_t RemoveDirectory(const CEString& a_Path) { return RemoveDirectory(static_cast<const char*>(a_Path)); }
  // 0 when the source is missing or unreadable, when a_FailIfExists is set
  // and the target exists, and when both name the same file.
  static int32_t CopyFile(const char* a_pSource, const char* a_pTarget, int32_t a_FailIfExists);
  // The program file's directory, with its separator; empty when unknown.
  static CEString GetModulePath();
  // Empty: there is no system directory of libraries to name.
  static CEString GetSystemDirectory();
  // 0 on success, -1 otherwise, as the C library's stat.
  static int32_t Stat(const char* a_pPath, platform::FileStatus& a_Status);
};

// Makes one directory; one that exists already is success too.
int32_t DoMakeDirectory(const char* a_pPath);
