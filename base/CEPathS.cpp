/*
 * Takes path text apart, puts it together again by fixed rules, and runs directory and file
 * operations on the result. SplitPath is the one parser: the other splitters and the part getters
 * of CEPathString go through it, and the setters build on those, so a change to its rules reaches
 * them all. A CEPathString is its own text; its methods compute a new text aside and assign it at
 * the end, and m_Error keeps the system error of a failed directory operation. CEWorkingDir adds a
 * stack of directories to return to. The current directory belongs to the whole process, so these
 * objects affect each other and must end in reverse order of their creation.
 */
#include "base/CEPathS.h"

#include <cstring>
#include <string>

#include "base/AFile.h"
#include "base/CError.h"
#include "base/Utility.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"

namespace {

const char kSource[] = "..\\CEPathS";
constexpr int32_t kDirectoryError = 118;
// The design's code for a directory that is not empty, written into its message.
constexpr int32_t kNotEmptyCode = 145;
// The longest full path MakeAbsolute gives.
constexpr uint32_t kMaxFullPath = 4095;

// The formats take two texts in a fixed order, first the path and then the error text, as FailWith
// passes them.
const char kCannotGetCurrent[] = "Kann das Arbeitsverzeichnis %s nicht ermitteln.\nFehler: %s";
const char kCannotChange[] = "Kann nicht in das Verzeichnis '%s' wechseln.\nFehler: %s";
const char kCannotMake[] = "Kann das Verzeichnis '%s' nicht anlegen.\nFehler: %s";

// Both characters separate on every platform. Text is joined with '/', but a path read in may mix
// the two, so tests for a separator must go through here.
bool IsSeparator(char a_Char) { return a_Char == '\\' || a_Char == '/'; }

const char* OrNull(const char* a_pText) { return a_pText == nullptr ? "(null)" : a_pText; }
const char* OrEmpty(const char* a_pText) { return a_pText == nullptr ? "" : a_pText; }

// The last separator of a text, -1 when it has none.
int32_t LastSeparator(const CEString& a_Text) {
  const int32_t t_Back = a_Text.ReverseFind('\\');
  const int32_t t_Forward = a_Text.ReverseFind('/');
  // The greater index wins, so mixed text works: "a\b/c" has 1 and 3 and gives 3. With neither
  // character both are -1, and so is the result.
  return t_Back > t_Forward ? t_Back : t_Forward;
}

// The length is tested first, because the index of the last character of an empty text would be
// -1.
bool EndsWithSeparator(const CEString& a_Text) {
  return a_Text.GetLength() > 0 && IsSeparator(a_Text.GetAt(static_cast<int32_t>(a_Text.GetLength()) - 1));
}

// Goes by position alone: whatever the first character is, a ':' in second place makes a drive.
// The first character is tested for the terminating zero before the second is read, so an empty
// text is not read past its end.
bool HasDrive(const char* a_pText) { return a_pText != nullptr && a_pText[0] != '\0' && a_pText[1] == ':'; }

// The line is handed in, so the report names the place that called for it and not this helper.
void RaiseDirectoryError(int32_t a_Line) { CError::SetError(kDirectoryError, kSource, a_Line, nullptr); }

// The C library's text for an error; the system's text is GetSystemErrorText.
CEString RuntimeErrorText(int a_Code) { return CEString(platform::SystemErrorText(a_Code).c_str()); }
CEString SystemErrorText(int a_Code) { return GetSystemErrorText(static_cast<uint32_t>(a_Code)); }

// Error 118 and the message filled with the text and the error's text. The
// system's error stays for the caller, whatever writing the trace does.
int32_t FailWith(int32_t a_Line, const char* a_pFormat, const char* a_pText, int a_Error,
                 CEString (*a_pErrorText)(int) = RuntimeErrorText) {
  RaiseDirectoryError(a_Line);
  CError::Info("%s", static_cast<const char*>(FillFormat(a_pFormat, a_pText, a_pErrorText(a_Error))));
  platform::SetLastSystemError(a_Error);
  // The result is 0 in every case, so a caller can report and fail in one return statement.
  return 0;
}

// False for a plain file and for a path whose status can't be read, not just for a missing one.
bool IsExistingDirectory(const char* a_pPath) {
  platform::FileStatus t_Status;
  return a_pPath != nullptr && *a_pPath != '\0' && platform::GetFileStatus(a_pPath, t_Status) && t_Status.isDirectory;
}

// The parts of a path between separators, empty parts skipped.
void SplitParts(const CEString& a_Text, CEStringArray& a_Parts) {
  a_Parts.RemoveAll();
  CEString t_Part;
  // Runs one step past the last character, so that the final part is added by the same branch as
  // the others. "a//b/" gives "a" and "b": the second '/' and the end of the text both meet an
  // empty part and add nothing.
  for (uint32_t i = 0; i <= a_Text.GetLength(); ++i) {
    const char t_Char = a_Text.GetAt(static_cast<int32_t>(i));
    if (i == a_Text.GetLength() || IsSeparator(t_Char)) {
      if (t_Part.GetLength() > 0) a_Parts.Add(t_Part);
      t_Part = "";
    } else {
      t_Part += t_Char;
    }
  }
}

// Gives no separator at the start or the end; the callers put the root in front themselves.
CEString JoinParts(const CEStringArray& a_Parts) {
  CEString t_Text;
  for (int32_t i = 0; i < a_Parts.GetSize(); ++i) {
    if (i > 0) t_Text += '/';
    t_Text += a_Parts.GetAt(i);
  }
  return t_Text;
}

}  // namespace

// ---- CPathUtils: text rules

void CPathUtils::SplitPath(const char* a_pPath, CEString& a_Drive, CEString& a_Directory, CEString& a_Name,
                           CEString& a_Extension) {
  // All outputs are cleared first, so a null path gives four empty parts. For the same reason the
  // path must not be the text of one of the outputs. "C:/a.b/c.tar.gz" gives "C:", "/a.b/",
  // "c.tar" and ".gz"; the separator stays with the directory and the dot with the extension, so
  // the four parts in a row are the path again.
  a_Drive = "";
  a_Directory = "";
  a_Name = "";
  a_Extension = "";
  if (a_pPath == nullptr) return;
  const char* t_pRest = a_pPath;
  if (HasDrive(a_pPath)) {
    a_Drive = CEString(a_pPath, 2);
    t_pRest += 2;
  }
  const CEString t_Rest(t_pRest);
  // Without a separator this is -1, so the directory takes 0 characters and the file starts at 0;
  // no special case is needed.
  const int32_t t_Separator = LastSeparator(t_Rest);
  a_Directory = t_Rest.Left(t_Separator + 1);
  // The extension is looked for in the last component only.
  const CEString t_File = t_Rest.Mid(t_Separator + 1);
  const int32_t t_Dot = t_File.ReverseFind('.');
  // The last dot decides even at the start of the name: ".profile" has an empty name and the
  // extension ".profile".
  a_Name = t_Dot < 0 ? t_File : t_File.Left(t_Dot);
  if (t_Dot >= 0) a_Extension = t_File.Mid(t_Dot);
}

// Drive and extension are dropped: "C:/a/b.txt" gives "/a/" and "b".
void CPathUtils::SplitDirectoryName(const char* a_pPath, CEString& a_Directory, CEString& a_Name) {
  CEString t_Drive, t_Extension;
  SplitPath(a_pPath, t_Drive, a_Directory, a_Name, t_Extension);
}

void CPathUtils::SplitNameExtension(const char* a_pPath, CEString& a_Name, CEString& a_Extension) {
  CEString t_Drive, t_Directory;
  SplitPath(a_pPath, t_Drive, t_Directory, a_Name, a_Extension);
}

void CPathUtils::SplitBaseExtension(const char* a_pPath, CEString& a_Base, CEString& a_Extension) {
  CEString t_Drive, t_Directory, t_Name;
  SplitPath(a_pPath, t_Drive, t_Directory, t_Name, a_Extension);
  a_Base = t_Drive + t_Directory + t_Name;
}

void CPathUtils::SplitDriveDirectory(const char* a_pPath, CEString& a_Drive, CEString& a_Directory) {
  CEString t_Name, t_Extension;
  SplitPath(a_pPath, a_Drive, a_Directory, t_Name, t_Extension);
}

// Adds a missing ':', '/' or '.' only next to a part that isn't empty: "C", "a", "b", "txt" give
// "C:a/b.txt". Nothing is put between drive and directory, so a directory relative to the drive
// stays relative.
CEString CPathUtils::MakePath(const char* a_pDrive, const char* a_pDirectory, const char* a_pName,
                              const char* a_pExtension) {
  CEString t_Path(a_pDrive);
  if (t_Path.GetLength() > 0 && t_Path.GetAt(static_cast<int32_t>(t_Path.GetLength()) - 1) != ':') t_Path += ':';
  const CEString t_Directory(a_pDirectory);
  t_Path += t_Directory;
  if (t_Directory.GetLength() > 0 && !EndsWithSeparator(t_Directory)) t_Path += '/';
  t_Path += a_pName;
  const CEString t_Extension(a_pExtension);
  if (t_Extension.GetLength() > 0 && t_Extension.GetAt(0) != '.') t_Path += '.';
  t_Path += t_Extension;
  return t_Path;
}

// ---- CPathUtils: the file system

CEString CPathUtils::GetCurrentDirectory() {
  std::string t_Path;
  if (!platform::GetCurrentDirectory(t_Path)) {
    FailWith(__LINE__, kCannotGetCurrent, "", platform::LastSystemError());
    return CEString();
  }
  return CEString(t_Path.c_str());
}

int32_t CPathUtils::GetCurrentDirectory(char* a_pBuffer, int32_t a_Size) {
  const CEString t_Path = GetCurrentDirectory();
  // The terminating zero needs room too, so a path of 4 characters needs a size of 5. The length
  // is widened to a signed type because a negative size compared as unsigned would pass as a huge
  // one. On failure the buffer is left untouched.
  if (t_Path.GetLength() == 0 || a_pBuffer == nullptr || a_Size <= static_cast<int64_t>(t_Path.GetLength())) return 0;
  memcpy(a_pBuffer, static_cast<const char*>(t_Path), t_Path.GetLength() + 1);
  return 1;
}

int32_t CPathUtils::ChangeDirectory(const char* a_pDirectory) {
  if (a_pDirectory != nullptr && platform::SetCurrentDirectory(a_pDirectory)) {
    CError::Info("File: Current directory changed to '%s'", a_pDirectory);
    return 1;
  }
  return FailWith(__LINE__, kCannotChange, OrNull(a_pDirectory), platform::LastSystemError());
}

int32_t CPathUtils::EnterDirectory(const char* a_pDirectory, int32_t a_Climb) {
  std::string t_Current;
  // Compares the exact text; another spelling of the same directory just goes through a real
  // change. When it matches, no change is made and none is traced.
  if (platform::GetCurrentDirectory(t_Current) && a_pDirectory != nullptr && t_Current == a_pDirectory) return 1;
  if (ChangeDirectory(a_pDirectory)) return 1;
  if (a_Climb == 0) return 0;
  CEString t_Text(a_pDirectory);
  // Cuts one component at a time: after "a/b/c" it tries "a/b", then "a". With a_Climb set, a
  // result of 1 may therefore mean a parent and not the directory asked for, and each failed try
  // has raised its own error.
  for (int32_t t_Cut = LastSeparator(t_Text); t_Cut >= 0; t_Cut = LastSeparator(t_Text)) {
    t_Text = t_Text.Left(t_Cut);
    if (ChangeDirectory(t_Text)) return 1;
  }
  return 0;
}

int32_t CPathUtils::MakeDirectory(const char* a_pPath) {
  const CEString t_Path(a_pPath);
  CEString t_Prefix;
  CEString t_Rest(t_Path);
  // A drive is split off only when a separator follows the colon: "C:/a/b" gives the prefix "C:/"
  // and the rest "a/b", while "C:a" stays one part.
  const int32_t t_Drive = t_Path.FindOneOf(":");
  if (t_Drive >= 0 && IsSeparator(t_Path.GetAt(t_Drive + 1))) {
    t_Prefix = t_Path.Left(t_Drive + 2);
    t_Rest = t_Path.Mid(t_Drive + 2);
  } else if (IsSeparator(t_Path.GetAt(0))) {
    // An absolute path keeps its root, or it would be made below the current directory.
    t_Prefix = "/";
  }
  CEStringArray t_Parts;
  SplitParts(t_Rest, t_Parts);
  for (int32_t i = 0; i < t_Parts.GetSize(); ++i) {
    t_Prefix += t_Parts.GetAt(i);
    // Levels that exist are skipped without trying to create them, so a parent in which the caller
    // may not write does no harm as long as the next level is there.
    if (!IsExistingDirectory(t_Prefix)) {
      if (platform::MakeDirectory(t_Prefix)) {
        CError::Warning("CPathUtils::MakeDirectory: Created directory '%s' . ", static_cast<const char*>(t_Prefix));
      } else {
        // Read right after the failed call, since the trace calls below may overwrite it; it is
        // put back before returning so that ReportError can still pick it up.
        const int t_Error = platform::LastSystemError();
        // Another process may have made the directory since the check above, so this error doesn't
        // stop the loop.
        if (!platform::IsAlreadyExistsError(t_Error)) {
          CError::Warning(
              "CPathUtils::MakeDirectory: SystemError %d while trying to create '%s' . Please refer to MSDN for "
              "errormessage.",
              t_Error, static_cast<const char*>(t_Prefix));
          RaiseDirectoryError(__LINE__);
          platform::SetLastSystemError(t_Error);
          return 0;
        }
        CError::Warning("CPathUtils::MakeDirectory: SystemError %d  The directory/file '%s' already exists. ", t_Error,
                        static_cast<const char*>(t_Prefix));
      }
    }
    t_Prefix += '/';
  }
  return 1;
}

// Makes a single level and expects the parents to exist, unlike CPathUtils::MakeDirectory. An
// entry that already exists counts as success.
int32_t DoMakeDirectory(const char* a_pPath) {
  if (a_pPath != nullptr && platform::MakeDirectory(a_pPath)) {
    CError::Info("::DoMakeDirectory(): Teilverzeichnis '%s' angelegt.\n", a_pPath);
    return 1;
  }
  const int t_Error = platform::LastSystemError();
  if (platform::IsAlreadyExistsError(t_Error)) {
    CError::Info(
        "DoMakeDirectory(): Teilverzeichnis '%s' exisitiert bereits oder kein Zugriff auf Oberverzeichnis "
        "m\xF6glich.\n",
        a_pPath);
    return 1;
  }
  return FailWith(__LINE__, kCannotMake, OrNull(a_pPath), t_Error, SystemErrorText);
}

int32_t CPathUtils::RemoveDirectory(const char* a_pPath) {
  if (a_pPath != nullptr && platform::RemoveDirectory(a_pPath)) return 1;
  const int t_Error = platform::LastSystemError();
  if (platform::IsNotEmptyError(t_Error))
    CError::Info("SystemError: %d. The directory is not empty.", kNotEmptyCode);
  else
    CError::Info("WIN: SystemError: %d. Please refer to MSDN concerning this errorcode.", t_Error);
  return FailWith(__LINE__, kCannotGetCurrent, OrNull(a_pPath), t_Error);
}

int32_t CPathUtils::CopyFile(const char* a_pSource, const char* a_pTarget, int32_t a_FailIfExists) {
  if (a_pSource == nullptr || a_pTarget == nullptr || !AFile::Exists(a_pSource)) return 0;
  // Opening the target anew would empty a source that is the same file.
  platform::FileStatus t_Source, t_Target;
  // Device and inode together identify a file, so another spelling of the source or a hard link to
  // it is caught as well. When the target doesn't exist yet its status can't be read, and the copy
  // goes on.
  if (platform::GetFileStatus(a_pSource, t_Source) && platform::GetFileStatus(a_pTarget, t_Target) &&
      t_Source.device == t_Target.device && t_Source.inode == t_Target.inode)
    return 0;
  AFile t_In(a_pSource);
  AFile t_Out(a_pTarget);
  // The source is opened before the target is created, so a source that can't be read leaves an
  // existing target as it was.
  if (!t_In.OpenRead()) return 0;
  if (a_FailIfExists != 0 && AFile::Exists(a_pTarget)) return 0;
  // Created exclusively: a file made since the check is not overwritten.
  if (a_FailIfExists != 0 ? !t_Out.OpenNew() : !t_Out.OpenWrite()) return 0;
  char t_Buffer[8192];
  while (t_In.IsOpen() && !t_In.IsEof()) {
    uint32_t t_Read = 0;
    if (!t_In.Read(t_Buffer, 1, sizeof t_Buffer, t_Read)) return 0;
    // Writes just what was read, so a short last block is copied at its true length and an empty
    // source gives an empty target.
    if (t_Read > 0 && !t_Out.Write(t_Buffer, t_Read, 1)) return 0;
  }
  // A failed close makes the copy fail, because buffered data may be written only at that point.
  return (t_In.Close() && t_Out.Close()) ? 1 : 0;
}

CEString CPathUtils::GetModulePath() {
  std::string t_File;
  if (!platform::GetProgramFile(t_File)) return CEString();
  CEString t_Drive, t_Directory;
  SplitDriveDirectory(t_File.c_str(), t_Drive, t_Directory);
  // The separator at the end stays: for a program "/opt/x/prog" the result is "/opt/x/".
  return t_Drive + t_Directory;
}

CEString CPathUtils::GetSystemDirectory() { return CEString(); }

int32_t CPathUtils::Stat(const char* a_pPath, platform::FileStatus& a_Status) {
  // 0 means success and -1 failure, as with the C library's stat and opposite to the other
  // methods, so the result must not be tested as a truth value.
  return a_pPath != nullptr && platform::GetFileStatus(a_pPath, a_Status) ? 0 : -1;
}

// ---- CEPathString

CEPathString::CEPathString(const char* a_pDirectory, const char* a_pName) {
  // The directory has to come first, because AppendPath leaves an empty path alone; with an empty
  // directory the name is not added. "/a" and "b" give "/a/" and then "/a/b".
  SetDirectory(a_pDirectory);
  AppendPath(a_pName);
}

CEPathString::CEPathString(const char* a_pDirectory, const char* a_pName, const char* a_pExtension)
    : CEPathString(a_pDirectory, a_pName) {
  // Replaces an extension that the name brought along: "b.txt" with "log" ends as "b.log".
  SetExtension(a_pExtension);
}

CEPathString& CEPathString::operator=(const CEPathString& a_Other) {
  CEString::operator=(a_Other);
  m_Error = a_Other.m_Error;
  return *this;
}

// Leaves m_Error as it was, while assigning another CEPathString takes its error over.
CEPathString& CEPathString::operator=(const CEString& a_Other) {
  CEString::operator=(a_Other);
  return *this;
}

CEPathString& CEPathString::operator=(const char* a_pText) { return Assign(a_pText); }

CEPathString& CEPathString::Assign(const char* a_pText) {
  CEString::Assign(a_pText);
  return *this;
}

CEPathString& CEPathString::AppendPath(const char* a_pComponent) {
  // A component with a colon could carry its own drive, so it is ignored, as is an empty one. The
  // null test must stay in front of the tests that read the text.
  if (a_pComponent == nullptr || *a_pComponent == '\0' || CEString::StrStr(a_pComponent, ":") != nullptr ||
      GetLength() == 0)
    return *this;
  const char t_Last = GetAt(static_cast<int32_t>(GetLength()) - 1);
  // No separator goes after a colon: "C:" with "a" must become "C:a", because "C:/a" would start
  // at the root of the drive.
  if (t_Last != ':' && !IsSeparator(t_Last) && !IsSeparator(*a_pComponent)) *this += '/';
  Append(a_pComponent);
  return *this;
}

CEPathString& AppendPath(CEPathString& a_Path, const char* a_pComponent) { return a_Path.AppendPath(a_pComponent); }

// An empty extension removes the old one together with its dot: "a.txt" becomes "a".
CEPathString& CEPathString::SetExtension(const char* a_pExtension) {
  CEString t_Base, t_Extension;
  CPathUtils::SplitBaseExtension(*this, t_Base, t_Extension);
  const CEString t_New(a_pExtension);
  if (t_New.GetLength() > 0 && t_New.GetAt(0) != '.') t_Base += '.';
  t_Base += t_New;
  CEString::operator=(t_Base);
  return *this;
}

CEPathString& CEPathString::SetDirectory(const char* a_pDirectory) {
  // The drive is kept, so a directory given to a path with a drive must not bring another:
  // "C:/x.txt" with "D:/b" would become "C:D:/b/x.txt". The whole text is built before it is
  // assigned, so the argument may point into this path.
  const CEString t_Path = CPathUtils::MakePath(GetDrive(), a_pDirectory, GetName(), GetExtension());
  CEString::operator=(t_Path);
  return *this;
}

CEPathString& CEPathString::SetFileName(const char* a_pFileName) {
  // Needs no separator of its own, since a directory part that isn't empty ends in one. Name and
  // extension are both replaced: "a/b.txt" with "c" gives "a/c".
  const CEString t_Path = GetDirectoryPath() + a_pFileName;
  CEString::operator=(t_Path);
  return *this;
}

CEPathString& CEPathString::SetBaseName(const char* a_pName) {
  // Keeps the extension: "a/b.txt" with "c" gives "a/c.txt".
  const CEString t_Path = GetDirectoryPath() + a_pName + GetExtension();
  CEString::operator=(t_Path);
  return *this;
}

namespace {
// The values serve as indexes in PartOf, so their order must match the order of SplitPath's
// outputs.
enum class PathPart { Drive, Directory, Name, Extension };

CEString PartOf(const char* a_pPath, PathPart a_Part) {
  CEString t_Parts[4];
  CPathUtils::SplitPath(a_pPath, t_Parts[0], t_Parts[1], t_Parts[2], t_Parts[3]);
  return t_Parts[static_cast<int>(a_Part)];
}
}  // namespace

CEString CEPathString::GetDrive() const { return PartOf(*this, PathPart::Drive); }
CEString CEPathString::GetDirectory() const { return PartOf(*this, PathPart::Directory); }
CEString CEPathString::GetName() const { return PartOf(*this, PathPart::Name); }
CEString CEPathString::GetExtension() const { return PartOf(*this, PathPart::Extension); }
CEString CEPathString::GetFileName() const { return GetName() + GetExtension(); }
CEString CEPathString::GetDirectoryPath() const { return GetDrive() + GetDirectory(); }

CEString CEPathString::GetRoot() const {
  if (GetLength() == 0) return CEString();
  // A path without a drive gives "/", even when it is relative.
  return GetDrive() + "/";
}

CEString CEPathString::GetParentDirectory() const {
  CEString t_Copy(*this);
  // One separator at the end is dropped first, so "/a/b/" and "/a/b" both give "/a/".
  if (EndsWithSeparator(t_Copy)) t_Copy = t_Copy.Left(static_cast<int32_t>(t_Copy.GetLength()) - 1);
  const int32_t t_Separator = LastSeparator(t_Copy);
  if (t_Separator > 0 && t_Copy.GetLength() >= 2) return t_Copy.Left(t_Separator + 1);
  return CEString();
}

// Looks past the drive: "C:/a" is rooted, "C:a" is not.
int32_t CEPathString::IsRooted() const { return IsSeparator(GetDirectory().GetAt(0)) ? 1 : 0; }

int32_t CEPathString::IsDirectory() const { return IsExistingDirectory(*this) ? 1 : 0; }

int32_t CEPathString::Exists() const {
  if (GetLength() == 0) return 0;
  // A path without a directory part names something in the current directory.
  const CEString t_Directory = GetDirectoryPath();
  if (t_Directory.GetLength() > 0 && !IsExistingDirectory(t_Directory)) return 0;
  // The path ends in its directory or drive, which has just been found to exist.
  if (GetFileName().GetLength() == 0) return 1;
  platform::FileStatus t_Status;
  return platform::GetFileStatus(*this, t_Status) ? 1 : 0;
}

int32_t CEPathString::IsValidFileName() const {
  // '/' is a separator here, so the directory part may hold it.
  const CEString t_Directory = GetDirectory();
  const CEString t_Drive = GetDrive();
  const CEString t_FileName = GetFileName();
  // Each list leaves out what its part may hold: separators in the directory, the colon in the
  // drive. A colon elsewhere is refused: "ab:c" has no drive, so its colon lands in the file name.
  // Only the text is checked, and an empty path passes.
  if (t_Directory.FindOneOf(":*?<>|\"") >= 0) return 0;
  if (t_Drive.FindOneOf("\\/*?<>|\"") >= 0) return 0;
  if (t_FileName.FindOneOf("\\/:*?<>|\"") >= 0) return 0;
  return 1;
}

int32_t CEPathString::ChangeDirectory(int32_t a_Create) {
  const CEString t_Text(*this);
  return ChangeDirectory(t_Text, a_Create);
}

int32_t CEPathString::ChangeDirectory(const char* a_pDirectory, int32_t a_Create) {
  if (a_pDirectory == nullptr || *a_pDirectory == '\0') return 1;
  // A copy: the directory may be this path's own text.
  const CEString t_Directory(a_pDirectory);
  // The climb is off, so ending up in a parent doesn't count as success. This path's text changes
  // only after the process has really moved; a failure leaves it as it was.
  if (!CPathUtils::EnterDirectory(t_Directory, 0)) {
    if (a_Create == 0) return ReportError(kCannotChange, t_Directory);
    if (!CPathUtils::MakeDirectory(t_Directory)) return ReportError(kCannotMake, t_Directory);
    if (!CPathUtils::EnterDirectory(t_Directory, 0)) return ReportError(kCannotChange, t_Directory);
  }
  if (!Equals(t_Directory)) CEString::operator=(t_Directory);
  m_Error = 0;
  return 1;
}

int32_t CEPathString::SetToCurrentDirectory() {
  std::string t_Path;
  if (!platform::GetCurrentDirectory(t_Path) || t_Path.empty()) return ReportError(kCannotGetCurrent, nullptr);
  CEString::operator=(t_Path.c_str());
  m_Error = 0;
  return 1;
}

int32_t CEPathString::MakeDirectory() {
  const CEString t_Text(*this);
  if (!CPathUtils::MakeDirectory(t_Text)) return ReportError(kCannotMake, t_Text);
  m_Error = 0;
  return 1;
}

int32_t CEPathString::MakeAbsolute() {
  CEString t_Prefix;
  CEString t_Rest(*this);
  // A drive without a root gets one: "C:a/b" becomes "C:/a/b". A path with a leading separator is
  // used as it stands, and any other is put behind the current directory: in "/x/y", "../a/./b"
  // becomes "/x/a/b".
  if (HasDrive(*this)) {
    t_Prefix = GetDrive();
    t_Rest = Mid(2);
  } else if (!IsSeparator(GetAt(0))) {
    std::string t_Current;
    if (!platform::GetCurrentDirectory(t_Current)) return 0;
    t_Rest = CEString(t_Current.c_str()) + "/" + t_Rest;
  }
  // "." and ".." are resolved by the text alone; ".." at the root stays there.
  CEStringArray t_Parts;
  CEStringArray t_Kept;
  SplitParts(t_Rest, t_Parts);
  for (int32_t i = 0; i < t_Parts.GetSize(); ++i) {
    const CEString& t_Part = t_Parts.GetAt(i);
    if (t_Part.Equals("."))
      continue;
    else if (t_Part.Equals(".."))
      t_Kept.RemoveLast();
    else
      t_Kept.Add(t_Part);
  }
  const CEString t_Full = t_Prefix + "/" + JoinParts(t_Kept);
  // A path of exactly 4095 characters still passes; a longer one gives 0 and leaves the text
  // unchanged.
  if (t_Full.GetLength() > kMaxFullPath) return 0;
  CEString::operator=(t_Full);
  return 1;
}

int32_t CEPathString::CountLevels(const CEString& a_Rest) {
  int32_t t_Levels = 0;
  for (uint32_t i = 0; i < a_Rest.GetLength(); ++i) {
    if (IsSeparator(a_Rest.GetAt(static_cast<int32_t>(i)))) ++t_Levels;
  }
  // A separator at the start opens no level of its own when another closes the text: "/a/b/" has
  // three separators but two levels. "a/b/" has two and keeps them.
  if (t_Levels >= 2 && IsSeparator(a_Rest.GetAt(0)) && EndsWithSeparator(a_Rest)) --t_Levels;
  return t_Levels;
}

int32_t CEPathString::MakeRelative() {
  std::string t_Current;
  if (!platform::GetCurrentDirectory(t_Current)) return 0;
  return MakeRelative(t_Current.c_str());
}

int32_t CEPathString::MakeRelative(const char* a_pBase) {
  // Only a path from a root (a drive or a leading separator) can be made relative.
  if (!HasDrive(*this) && !IsSeparator(GetAt(0))) return 0;
  CEString t_Base(a_pBase);
  CEString t_Path(*this);
  // With a separator at the end of both, only whole components can match: "/ab/" and "/a/" share
  // "/" and not "/a".
  if (!EndsWithSeparator(t_Base)) t_Base += '/';
  if (!EndsWithSeparator(t_Path)) t_Path += '/';
  // The longest start of the path, ending in a separator, that the base starts with.
  int32_t t_Common = static_cast<int32_t>(t_Path.GetLength());
  // Either separator matches the other, but letters must agree in case.
  auto SameSeparator = [](char a_Left, char a_Right) {
    return a_Left == a_Right || (IsSeparator(a_Left) && IsSeparator(a_Right));
  };
  auto BaseStartsWith = [&](int32_t a_Length) {
    if (a_Length > static_cast<int32_t>(t_Base.GetLength())) return false;
    for (int32_t i = 0; i < a_Length; ++i) {
      if (!SameSeparator(t_Base.GetAt(i), t_Path.GetAt(i))) return false;
    }
    return true;
  };
  while (t_Common > 0 && !(IsSeparator(t_Path.GetAt(t_Common - 1)) && BaseStartsWith(t_Common))) --t_Common;
  // Nothing in common, as with two different drives: no relative path exists and the text stays as
  // it is.
  if (t_Common == 0) return 0;

  CEString t_Relative;
  // One step up for each directory the base has below the common start. Path "/a/c" and base
  // "/a/b" share "/a/", the rest "b/" counts one level, and the result is "../c/".
  for (int32_t i = CountLevels(t_Base.Mid(t_Common)); i > 0; --i) t_Relative += "../";
  CEString t_Rest = Mid(t_Common);
  t_Rest.Replace('\\', '/');
  t_Relative += t_Rest;
  // A path equal to the base gives an empty text. The length test keeps it empty; a lone '/' would
  // name the root.
  if (t_Relative.GetLength() > 0 && !EndsWithSeparator(t_Relative)) t_Relative += '/';
  CEString::operator=(t_Relative);
  return 1;
}

int32_t CEPathString::Normalize() {
  if (GetLength() == 0) return 1;
  CEString t_Text(*this);
  t_Text.Trim();
  if (t_Text.GetLength() == 0) {
    CEString::operator=("");
    return 1;
  }
  // SplitParts drops the leading separator and the loop drops ".", so both kinds of start are
  // noted here and put back at the end: "./a/../b" becomes "./b".
  const bool t_Rooted = IsSeparator(t_Text.GetAt(0));
  const bool t_DotRooted = t_Text.GetAt(0) == '.' && IsSeparator(t_Text.GetAt(1));
  CEStringArray t_Parts;
  SplitParts(t_Text, t_Parts);
  CEStringArray t_Kept;
  int32_t t_Result = 1;
  for (int32_t i = 0; i < t_Parts.GetSize(); ++i) {
    const CEString& t_Part = t_Parts.GetAt(i);
    if (t_Part.Equals(".")) continue;
    if (t_Part.Equals("..")) {
      const CEString& t_Before = t_Kept.GetLast();
      // A ".." cancels the part before it unless that is a drive or a ".." that was kept.
      // "a/../../b" loses "a" with the first ".."; the second finds nothing to cancel, so the text
      // becomes "../b" and the result 0. The file system isn't asked, so links are not followed.
      if (t_Kept.GetSize() > 0 && t_Before.Find(':') < 0 && !t_Before.Equals("..")) {
        t_Kept.RemoveLast();
        continue;
      }
      t_Result = 0;
    }
    t_Kept.Add(t_Part);
  }
  CEString t_Rebuilt(t_DotRooted ? "./" : t_Rooted ? "/" : "");
  t_Rebuilt += JoinParts(t_Kept);
  // Everything cancelled out, as in "a/..". An empty text would no longer name a directory, so
  // "./" stands in and the result is 0.
  if (t_Rebuilt.GetLength() == 0) {
    t_Rebuilt = "./";
    t_Result = 0;
  }
  CEString::operator=(t_Rebuilt);
  return t_Result;
}

int32_t CEPathString::ReportError(const char* a_pFormat, const char* a_pArgument) {
  // Must come before any other call that could change the system error. After a failure inside
  // CPathUtils it relies on the error having been put back there.
  const int t_Error = platform::LastSystemError();
  m_Error = static_cast<uint32_t>(t_Error);
  if (a_pFormat != nullptr && *a_pFormat != '\0')
    FailWith(__LINE__, a_pFormat, OrEmpty(a_pArgument), t_Error, SystemErrorText);
  return 0;
}

// ---- CEWorkingDir

CEWorkingDir::CEWorkingDir(const char* a_pDirectory) {
  // Without a known current directory nothing is saved, and the destructor then has nothing to
  // undo.
  if (SetToCurrentDirectory()) PushDirectory(a_pDirectory, 0);
}

CEWorkingDir::CEWorkingDir() {
  // Saves just the starting directory, so the destructor returns there after any later
  // ChangeDirectory.
  if (SetToCurrentDirectory()) PushDirectory(nullptr, 0);
}

// Takes the newest entry first and so ends in the directory that was saved first. The loop ends
// even when a change fails, because PopDirectory removes its entry before trying.
CEWorkingDir::~CEWorkingDir() {
  while (m_Saved.GetSize() > 0) PopDirectory();
}

int32_t CEWorkingDir::PushDirectory(const char* a_pDirectory, int32_t a_Create) {
  // The directory as the system names it: after a change into a relative
  // name the text alone would not lead back.
  std::string t_Current;
  m_Saved.Push(platform::GetCurrentDirectory(t_Current) ? CEString(t_Current.c_str()) : CEString(*this));
  // The entry stays although nothing changes, so that a later PopDirectory has its counterpart.
  if (a_pDirectory == nullptr || *a_pDirectory == '\0') return 1;
  // The process hasn't moved, so there is nothing to return to and the entry just saved is
  // dropped.
  if (!ChangeDirectory(a_pDirectory, a_Create)) m_Saved.RemoveLast();
  return 1;
}

void CEWorkingDir::PopDirectory() {
  if (m_Saved.GetSize() == 0) return;
  const CEString t_Directory = m_Saved.Pop();
  // ChangeDirectory sets the text only after a successful change; assigned here, it goes back to
  // the saved directory in either case.
  CEString::operator=(t_Directory);
  ChangeDirectory(t_Directory, 0);
}
