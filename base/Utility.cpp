#include "base/Utility.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "base/AFile.h"
#include "base/CEPathS.h"
#include "base/CEStringArray.h"
#include "base/CError.h"
#include "base/CUrlDownload.h"
#include "base/CodePageTables.h"
#include "platform/SystemError.h"
#include "platform/TempFile.h"

namespace {

constexpr uint32_t kMaxErrorText = 256;

// The offset is the local time's own (tm_gmtoff), which is right in summer
// time too; the sign is 'Z' for an offset of 0.
struct Offset {
  char m_Sign;
  long m_Hours;
  long m_Minutes;
};

Offset SplitOffset(long a_Seconds) {
  const char t_Sign = a_Seconds > 0 ? '+' : a_Seconds < 0 ? '-' : 'Z';
  const long t_Abs = a_Seconds < 0 ? -a_Seconds : a_Seconds;
  return Offset{t_Sign, t_Abs / 3600, (t_Abs % 3600) / 60};
}

struct tm LocalNow() {
  time_t t_Now = time(nullptr);
  struct tm t_Local {};
  localtime_r(&t_Now, &t_Local);
  return t_Local;
}

unsigned HexDigitValue(char a_Digit) {
  const auto t_C = static_cast<unsigned char>(a_Digit);
  const unsigned t_Lower = CEString::s_LowerCase[t_C];
  return t_Lower >= '0' && t_Lower <= '9' ? t_Lower - '0' : t_Lower - 87u;
}

unsigned char HexByte(const char* a_pHex, int32_t a_Index, int32_t a_Length) {
  const unsigned t_High = HexDigitValue(a_pHex[a_Index]);
  const unsigned t_Low = a_Index + 1 < a_Length ? HexDigitValue(a_pHex[a_Index + 1]) : 0u;
  return static_cast<unsigned char>((t_High << 4) + t_Low);
}

}  // namespace

CEString GetSystemErrorText(uint32_t a_ErrorCode) {
  std::string t_Text;
  if (a_ErrorCode > 0x7FFFFFFFu || !platform::KnownSystemErrorText(static_cast<int>(a_ErrorCode), &t_Text) ||
      t_Text.empty()) {
    return CEString("Kein Fehlertext");
  }
  if (t_Text.size() > kMaxErrorText) t_Text.resize(kMaxErrorText);
  return CEString(t_Text.c_str());
}

int32_t IsWindows9x() { return 0; }

namespace {

constexpr size_t kMaxTempPath = 260;
constexpr const char* kTempSuffix = ".tmp";

// The descriptor goes to the caller, or is closed.
void HandOver(int a_Descriptor, int* a_pDescriptor) {
  if (a_pDescriptor != nullptr) {
    *a_pDescriptor = a_Descriptor;
  } else {
    platform::CloseFile(a_Descriptor);
  }
}

void WarnWithSystemError(const char* a_pFormat) {
  const int t_Error = platform::LastSystemError();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  CError::Warning(a_pFormat, t_Error, static_cast<const char*>(GetSystemErrorText(static_cast<uint32_t>(t_Error))));
#pragma GCC diagnostic pop
  platform::SetLastSystemError(t_Error);
}

}  // namespace

int32_t CreateTempFileName(CEPathString& a_Path, int* a_pDescriptor) {
  // The directory part without its last separator; none is the current one.
  CEString t_Directory = a_Path.GetDirectoryPath();
  if (t_Directory.GetLength() > 1) t_Directory = t_Directory.Left(static_cast<int32_t>(t_Directory.GetLength()) - 1);
  std::string t_Name;
  const int t_File = platform::CreateTempFile(t_Directory.IsEmpty() ? std::string(".") : std::string(t_Directory),
                                              "~zb", kTempSuffix, t_Name);
  if (t_File < 0) return 0;
  HandOver(t_File, a_pDescriptor);
  a_Path = t_Name.c_str();
  return 1;
}

int32_t CreateTempFileNameInTempDir(char* a_pBuffer, uint32_t a_Size, const char* a_pPrefix, int* a_pDescriptor) {
  if (a_pBuffer == nullptr || a_Size == 0) return 0;
  const std::string t_Directory = platform::TempDirectory();
  if (t_Directory.size() >= kMaxTempPath) {
    platform::SetLastSystemError(ENAMETOOLONG);
    WarnWithSystemError("::GetTempPath: returns error %d: %s\n");
    return 0;
  }
  std::string t_Name;
  const int t_File = platform::CreateTempFile(t_Directory, a_pPrefix != nullptr ? a_pPrefix : "", kTempSuffix, t_Name);
  if (t_File < 0) {
    WarnWithSystemError("::GetTempFileName: returns error %d: %s\n");
    return 0;
  }
  if (t_Name.size() >= a_Size) {
    platform::CloseFile(t_File);
    platform::RemoveFile(t_Name.c_str());
    platform::SetLastSystemError(ENAMETOOLONG);
    WarnWithSystemError("::GetTempFileName: returns error %d: %s\n");
    return 0;
  }
  std::memcpy(a_pBuffer, t_Name.c_str(), t_Name.size() + 1);
  HandOver(t_File, a_pDescriptor);
  return 1;
}

CEString FindWorkSpaceFile(const char* a_pList, const char* a_pName) {
  const bool t_HasList = a_pList != nullptr && *a_pList != '\0';
  const bool t_HasName = a_pName != nullptr && *a_pName != '\0';
  if (!t_HasName) {
    CError::Info("FindWorkSpaceFile not used %p, %p", static_cast<const void*>(a_pList),
                 static_cast<const void*>(a_pName));
    return CEString(a_pName);
  }
  if (!t_HasList) {
    // The name may be a URL, whose secrets stay out of the trace.
    CError::Info("FindWorkSpaceFile, no Workspace set, Returnvalue: %s",
                 std::strstr(a_pName, "://") != nullptr ? static_cast<const char*>(CUrlDownload::TraceText(a_pName))
                                                        : a_pName);
    return CEString(a_pName);
  }
  if (CUrlDownload::IsUrl(a_pName)) {
    CError::Info("FindWorkSpaceFile: URLFile detected: %s", static_cast<const char*>(CUrlDownload::TraceText(a_pName)));
    return CEString(a_pName);
  }
  CEString t_Drive, t_Directory, t_Base, t_Extension;
  CPathUtils::SplitPath(a_pName, t_Drive, t_Directory, t_Base, t_Extension);
  if (!t_Drive.IsEmpty()) {
    CError::Info("FindWorkSpaceFile: Drive in given Path detected: %s", a_pName);
    return CEString(a_pName);
  }
  if (t_Directory.GetAt(0) == '\\' || t_Directory.GetAt(0) == '/') {
    CError::Info("FindWorkSpaceFile: Root detected: %s", a_pName);
    return CEString(a_pName);
  }
  // Every entry counts, an empty last one too.
  CEStringArray t_Entries;
  for (const char* t_pEntry = a_pList;; ++t_pEntry) {
    const char* t_pEnd = std::strchr(t_pEntry, ';');
    const size_t t_Length = t_pEnd != nullptr ? static_cast<size_t>(t_pEnd - t_pEntry) : std::strlen(t_pEntry);
    t_Entries.Add(std::string(t_pEntry, t_Length).c_str());
    if (t_pEnd == nullptr) break;
    t_pEntry = t_pEnd;
  }
  const int32_t t_Count = t_Entries.GetSize();
  for (int32_t t_i = 0; t_i + 1 < t_Count; ++t_i) {
    CEPathString t_Path(static_cast<const char*>(t_Entries.GetAt(t_i)));
    t_Path.AppendPath(a_pName);
    if (!t_Path.IsEmpty() && AFile::Exists(t_Path)) {
      CError::Info("FindWorkSpaceFile: Path found: %s", static_cast<const char*>(t_Path));
      return CEString(t_Path);
    }
  }
  const CEString t_Last = t_Count > 0 ? t_Entries.GetLast() : CEString();
  CEPathString t_Path(t_Last.IsEmpty() ? a_pName : static_cast<const char*>(t_Last));
  if (!t_Last.IsEmpty()) t_Path.AppendPath(a_pName);
  CError::Info("FindWorkSpaceFile: ReturnPath: %s", static_cast<const char*>(t_Path));
  return CEString(t_Path);
}

CEString FormatIsoDate(const struct tm& a_Time) {
  CEString t_Text;
  t_Text.Format("%04d-%02d-%02dT%02d:%02d:%02d", a_Time.tm_year + 1900, a_Time.tm_mon + 1, a_Time.tm_mday,
                a_Time.tm_hour, a_Time.tm_min, a_Time.tm_sec);
  return t_Text;
}

CEString FormatIsoDateNow() {
  const struct tm t_Local = LocalNow();
  const Offset t_Offset = SplitOffset(t_Local.tm_gmtoff);
  CEString t_Text;
  t_Text.Format("%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t_Local.tm_year + 1900, t_Local.tm_mon + 1,
                t_Local.tm_mday, t_Local.tm_hour, t_Local.tm_min, t_Local.tm_sec, t_Offset.m_Sign, t_Offset.m_Hours,
                t_Offset.m_Minutes);
  return t_Text;
}

CEString FormatPdfDate(const struct tm& a_Time) {
  CEString t_Text;
  t_Text.Format("D:%04d%02d%02d%02d%02d%02dZ", a_Time.tm_year + 1900, a_Time.tm_mon + 1, a_Time.tm_mday,
                a_Time.tm_hour, a_Time.tm_min, a_Time.tm_sec);
  return t_Text;
}

int32_t FormatPdfDateWithOffset(CEString& a_Result, const struct tm* a_pTime) {
  struct tm t_Time = a_pTime != nullptr ? *a_pTime : LocalNow();
  // The offset of the given moment: mktime fills tm_gmtoff for it.
  struct tm t_Normal = t_Time;
  t_Normal.tm_isdst = -1;
  long t_Seconds = mktime(&t_Normal) == static_cast<time_t>(-1) ? 0 : t_Normal.tm_gmtoff;
  const Offset t_Offset = SplitOffset(t_Seconds);
  a_Result.Format("D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", t_Time.tm_year + 1900, t_Time.tm_mon + 1,
                  t_Time.tm_mday, t_Time.tm_hour, t_Time.tm_min, t_Time.tm_sec, t_Offset.m_Sign, t_Offset.m_Hours,
                  t_Offset.m_Minutes);
  return 1;
}

CEString FillFormat(const char* a_pFormat, const char* a_pFirst, const char* a_pSecond) {
  CEString t_Text;
  const char* t_pTexts[2] = {a_pFirst, a_pSecond};
  int t_Used = 0;
  for (const char* t_p = a_pFormat; *t_p != '\0'; ++t_p) {
    if (t_p[0] == '%' && t_p[1] == 's' && t_Used < 2) {
      const char* t_pNext = t_pTexts[t_Used++];
      t_Text += t_pNext != nullptr ? t_pNext : "(null)";
      ++t_p;
    } else if (t_p[0] == '%' && t_p[1] == '%') {
      t_Text += '%';
      ++t_p;
    } else {
      t_Text += *t_p;
    }
  }
  return t_Text;
}

CEString MakeUpperText(const char* a_pText) {
  CEString t_Text(a_pText);
  t_Text.MakeUpper();
  return t_Text;
}

const char* FindPattern(const char* a_pStart, const char* a_pEnd, const char* a_pPattern) {
  if (a_pStart == nullptr || a_pEnd == nullptr || a_pPattern == nullptr) return nullptr;
  const size_t t_Length = std::strlen(a_pPattern);
  for (const char* t_p = a_pStart; t_p < a_pEnd; ++t_p) {
    if (*t_p != a_pPattern[0]) continue;
    if (static_cast<size_t>(a_pEnd - t_p) < t_Length) return nullptr;
    if (std::strncmp(t_p, a_pPattern, t_Length) == 0) return t_p;
  }
  return nullptr;
}

const char* FindPatternBackward(const char* a_pStart, const char* a_pLowerBound, const char* a_pPattern) {
  if (a_pStart == nullptr || a_pLowerBound == nullptr || a_pPattern == nullptr) return nullptr;
  const size_t t_Length = std::strlen(a_pPattern);
  for (const char* t_p = a_pStart; t_p > a_pLowerBound; --t_p) {
    if (std::strncmp(t_p, a_pPattern, t_Length) == 0) return t_p;
  }
  return nullptr;
}

int32_t FormatNumber(char* a_pBuffer, int32_t a_Size, int32_t a_Decimals, double a_Value, char a_DecimalChar,
                     char a_ThousandChar) {
  if (a_pBuffer == nullptr || a_Size < 1) return 0;
  // "%-.*f" in the C locale; a text longer than the work buffer is a failure.
  char t_Work[100];
  const int t_Decimals = a_Decimals < 0 ? 6 : a_Decimals;
  auto [t_pEnd, t_Error] =
      std::to_chars(t_Work, t_Work + sizeof t_Work - 1, a_Value, std::chars_format::fixed, t_Decimals);
  if (t_Error != std::errc()) return -1;
  *t_pEnd = '\0';
  const int32_t t_Length = static_cast<int32_t>(t_pEnd - t_Work);
  const char* t_pPoint = static_cast<const char*>(std::memchr(t_Work, '.', static_cast<size_t>(t_Length)));
  const int32_t t_IntegerLength = t_pPoint != nullptr ? static_cast<int32_t>(t_pPoint - t_Work) : t_Length;
  // The first group holds the rest of the division by three; a sign counts
  // as a character, so "-123" stays one group.
  int32_t t_Group = t_IntegerLength % 3;
  if (t_Group == 0) t_Group = 3;
  if (t_Group == 1 && t_Work[0] == '-') t_Group = 4;
  int32_t t_Written = 0;
  bool t_Grouping = a_ThousandChar != '\0';
  for (int32_t t_i = 0; t_i < t_Length && t_Written < a_Size - 1; ++t_i) {
    const char t_C = t_Work[t_i];
    if (t_C == '.') {
      a_pBuffer[t_Written++] = a_DecimalChar;
      t_Grouping = false;
      continue;
    }
    if (t_Grouping && t_i == t_Group) {
      a_pBuffer[t_Written++] = a_ThousandChar;
      t_Group += 3;
      if (t_Written >= a_Size - 1) break;
    }
    a_pBuffer[t_Written++] = t_C;
  }
  a_pBuffer[t_Written] = '\0';
  return t_Written;
}

int32_t FormatWholeNumber(char* a_pBuffer, int32_t a_Size, int32_t a_Value) {
  return FormatNumber(a_pBuffer, a_Size, 0, a_Value, ',', '.');
}

double RoundToDigits(double a_Value, int32_t a_Digits) {
  if (a_Digits < 1) return std::floor(a_Value + 0.5);
  static constexpr double s_Small[] = {1.0, 10.0, 100.0};
  double t_Factor = 1.0;
  if (a_Digits <= 2) {
    t_Factor = s_Small[a_Digits];
  } else {
    double t_Base = 10.0;
    for (int32_t t_Exponent = a_Digits; t_Exponent > 0; t_Exponent >>= 1) {
      if (t_Exponent & 1) t_Factor *= t_Base;
      t_Base *= t_Base;
    }
  }
  return std::floor(a_Value * t_Factor + 0.5) / t_Factor;
}

double AngleDifference(double a_A, double a_B) {
  double t_D = std::fmod(std::fmod(a_B, 360.0) - std::fmod(a_A, 360.0), 360.0);
  if (t_D < -180.0) t_D += 360.0;
  if (t_D > 180.0) t_D -= 360.0;
  return t_D;
}

int32_t DoubleEquals(double a_A, double a_B) { return std::fabs(a_A - a_B) < 2.220446049250313e-16 ? 1 : 0; }

int32_t AbsoluteValue(int32_t a_Value) {
  // The most negative value has no positive counterpart; it stays as it is.
  const uint32_t t_Bits = static_cast<uint32_t>(a_Value);
  return static_cast<int32_t>(a_Value < 0 ? 0u - t_Bits : t_Bits);
}

char* HexEncode(char* a_pOutput, const unsigned char* a_pBytes, int32_t a_Count) {
  if (a_pOutput == nullptr || a_pBytes == nullptr || a_Count <= 0) return a_pOutput;
  static constexpr char s_Digits[] = "0123456789abcdef";
  char* t_p = a_pOutput;
  for (int32_t t_i = 0; t_i < a_Count; ++t_i) {
    *t_p++ = s_Digits[a_pBytes[t_i] >> 4];
    *t_p++ = s_Digits[a_pBytes[t_i] & 0x0F];
  }
  *t_p = '\0';
  return t_p;
}

void HexDecode(char* a_pBuffer, int32_t a_HexLength) {
  if (a_pBuffer == nullptr || a_HexLength <= 0) return;
  int32_t t_Out = 0;
  for (int32_t t_i = 0; t_i < a_HexLength; t_i += 2) {
    a_pBuffer[t_Out++] = static_cast<char>(HexByte(a_pBuffer, t_i, a_HexLength));
  }
  a_pBuffer[t_Out] = '\0';
}

void HexDecode(unsigned char* a_pOutput, const char* a_pHex, int32_t a_HexLength) {
  if (a_pOutput == nullptr || a_pHex == nullptr || a_HexLength <= 0) return;
  for (int32_t t_i = 0; t_i < a_HexLength; t_i += 2) *a_pOutput++ = HexByte(a_pHex, t_i, a_HexLength);
}

const char* GetNibbleBits(int32_t a_Value) {
  static constexpr const char* s_Bits[16] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                             "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
  return s_Bits[a_Value & 0x0F];
}

char* Ucs2ToAnsi(char* a_pOutput, const char16_t* a_pUnits, int32_t a_Count) {
  if (a_pOutput == nullptr || a_pUnits == nullptr) return a_pOutput;
  for (int32_t t_i = 0; t_i < a_Count; ++t_i) {
    const char16_t t_Unit = a_pUnits[t_i];
    if (t_Unit < 0x100) {
      a_pOutput[t_i] = static_cast<char>(t_Unit);
      if (t_Unit == 0) break;
      continue;
    }
    char t_Byte = '?';
    // Units below 0x100 are taken as they are, so only the table's entries
    // above that can match.
    for (int t_k = 0; t_k < 128; ++t_k) {
      if (CodePageTables::kWindows1252[t_k] == t_Unit) {
        t_Byte = static_cast<char>(0x80 + t_k);
        break;
      }
    }
    a_pOutput[t_i] = t_Byte;
  }
  return a_pOutput;
}
