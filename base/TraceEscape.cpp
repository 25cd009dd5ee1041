#include "base/TraceEscape.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/ClassicLocale.h"

namespace {

bool IsControl(unsigned char a_Byte) { return a_Byte < 0x20 || a_Byte == 0x7F; }

bool HasControl(const char* a_pText, size_t a_Length) {
  for (size_t i = 0; i < a_Length; ++i) {
    if (IsControl(static_cast<unsigned char>(a_pText[i]))) return true;
  }
  return false;
}

// The escape of one byte into a_pOut (room for 4); its length.
size_t EscapeByte(unsigned char a_Byte, char* a_pOut) {
  if (!IsControl(a_Byte)) {
    a_pOut[0] = static_cast<char>(a_Byte);
    return 1;
  }
  a_pOut[0] = '\\';
  switch (a_Byte) {
    case '\r': a_pOut[1] = 'r'; return 2;
    case '\n': a_pOut[1] = 'n'; return 2;
    case '\t': a_pOut[1] = 't'; return 2;
    default: break;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  a_pOut[1] = 'x';
  a_pOut[2] = kHex[a_Byte >> 4];
  a_pOut[3] = kHex[a_Byte & 0xF];
  return 4;
}

// What a conversion takes from the argument list.
enum class Argument { kNone, kInt, kLong, kLongLong, kIntMax, kSize, kPtrDiff, kDouble, kLongDouble, kWideChar,
                      kString, kWideString, kPointer };

struct Conversion {
  char m_Spec[32];  // the conversion as written, '%' to its letter
  int m_Stars;      // '*' widths and precisions, each an int argument before the value
  Argument m_Argument;
  bool m_IsText;  // its output is a value to escape
};

// Reads the conversion at a_pFormat ('%', not "%%"); the byte behind it, or
// null for what this reader does not take (positional arguments, %n).
const char* ReadConversion(const char* a_pFormat, Conversion& a_Conversion) {
  const char* p = a_pFormat + 1;
  a_Conversion.m_Stars = 0;
  const auto t_Digits = [&p] {
    while (*p >= '0' && *p <= '9') ++p;
  };
  while (*p != '\0' && strchr("-+ #0'I", *p) != nullptr) ++p;
  if (*p == '*') {
    ++a_Conversion.m_Stars, ++p;
  } else {
    t_Digits();
  }
  if (*p == '$') return nullptr;
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      ++a_Conversion.m_Stars, ++p;
    } else {
      t_Digits();
    }
  }
  int t_Longs = 0;
  char t_Size = '\0';
  for (;; ++p) {
    if (*p == 'l') {
      ++t_Longs;
    } else if (*p == 'h') {
      // promoted to int
    } else if (*p == 'L' || *p == 'q') {
      t_Longs = 2;
    } else if (*p == 'j' || *p == 'z' || *p == 'Z' || *p == 't') {
      t_Size = *p;
    } else {
      break;
    }
  }
  const char t_Letter = *p;
  if (t_Letter == '\0') return nullptr;
  a_Conversion.m_IsText = false;
  switch (t_Letter) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
      a_Conversion.m_Argument = t_Size == 'j'   ? Argument::kIntMax
                                : t_Size == 't' ? Argument::kPtrDiff
                                : t_Size != '\0' ? Argument::kSize
                                : t_Longs >= 2  ? Argument::kLongLong
                                : t_Longs == 1  ? Argument::kLong
                                                : Argument::kInt;
      break;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      a_Conversion.m_Argument = t_Longs >= 2 ? Argument::kLongDouble : Argument::kDouble;
      break;
    case 'c':
      a_Conversion.m_Argument = t_Longs > 0 ? Argument::kWideChar : Argument::kInt;
      a_Conversion.m_IsText = true;
      break;
    case 'C':
      a_Conversion.m_Argument = Argument::kWideChar;
      a_Conversion.m_IsText = true;
      break;
    case 's':
      a_Conversion.m_Argument = t_Longs > 0 ? Argument::kWideString : Argument::kString;
      a_Conversion.m_IsText = true;
      break;
    case 'S':
      a_Conversion.m_Argument = Argument::kWideString;
      a_Conversion.m_IsText = true;
      break;
    case 'p':
      a_Conversion.m_Argument = Argument::kPointer;
      break;
    case 'm':
      a_Conversion.m_Argument = Argument::kNone;
      a_Conversion.m_IsText = true;
      break;
    default:
      return nullptr;
  }
  ++p;
  const size_t t_Length = static_cast<size_t>(p - a_pFormat);
  if (t_Length >= sizeof a_Conversion.m_Spec) return nullptr;
  memcpy(a_Conversion.m_Spec, a_pFormat, t_Length);
  a_Conversion.m_Spec[t_Length] = '\0';
  return p;
}

bool CanRead(const char* a_pFormat) {
  Conversion t_Conversion;
  for (const char* p = a_pFormat; (p = strchr(p, '%')) != nullptr;) {
    if (p[1] == '%') {
      p += 2;
    } else if ((p = ReadConversion(p, t_Conversion)) == nullptr) {
      return false;
    }
  }
  return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Appends one conversion of a_Value, with its '*' arguments.
template <class Value>
void AppendConversion(std::string& a_Out, const Conversion& a_Conversion, const int* a_pStars, Value a_Value) {
  const auto t_Print = [&](char* a_pBuffer, size_t a_Size) {
    switch (a_Conversion.m_Stars) {
      case 0: return snprintf(a_pBuffer, a_Size, a_Conversion.m_Spec, a_Value);
      case 1: return snprintf(a_pBuffer, a_Size, a_Conversion.m_Spec, a_pStars[0], a_Value);
      default: return snprintf(a_pBuffer, a_Size, a_Conversion.m_Spec, a_pStars[0], a_pStars[1], a_Value);
    }
  };
  char t_Small[256];
  const int t_Length = t_Print(t_Small, sizeof t_Small);
  if (t_Length <= 0) return;
  std::string t_Large;
  const char* t_pText = t_Small;
  if (static_cast<size_t>(t_Length) >= sizeof t_Small) {
    t_Large.resize(static_cast<size_t>(t_Length) + 1);
    t_Print(t_Large.data(), t_Large.size());
    t_pText = t_Large.data();
  }
  a_Out.append(t_pText, static_cast<size_t>(t_Length));
}

// %m: the text of errno as the caller left it.
void AppendNoArgument(std::string& a_Out, const Conversion& a_Conversion, int a_Errno) {
  char t_Text[256];
  errno = a_Errno;
  const int t_Length = snprintf(t_Text, sizeof t_Text, a_Conversion.m_Spec, 0);
  if (t_Length > 0) a_Out.append(t_Text, std::min(static_cast<size_t>(t_Length), sizeof t_Text - 1));
}
#pragma GCC diagnostic pop

void AppendArgument(std::string& a_Out, const Conversion& a_Conversion, va_list& a_Args, int a_Errno) {
  int t_Stars[2] = {0, 0};
  for (int i = 0; i < a_Conversion.m_Stars; ++i) t_Stars[i] = va_arg(a_Args, int);
  switch (a_Conversion.m_Argument) {
    case Argument::kNone: AppendNoArgument(a_Out, a_Conversion, a_Errno); break;
    case Argument::kInt: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, int)); break;
    case Argument::kLong: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, long)); break;
    case Argument::kLongLong: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, long long)); break;
    case Argument::kIntMax: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, intmax_t)); break;
    case Argument::kSize: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, size_t)); break;
    case Argument::kPtrDiff: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, ptrdiff_t)); break;
    case Argument::kDouble: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, double)); break;
    case Argument::kLongDouble: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, long double)); break;
    case Argument::kWideChar: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, wint_t)); break;
    case Argument::kString: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, const char*)); break;
    case Argument::kWideString:
      AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, const wchar_t*));
      break;
    case Argument::kPointer: AppendConversion(a_Out, a_Conversion, t_Stars, va_arg(a_Args, void*)); break;
  }
}

}  // namespace

void AppendEscaped(std::string& a_Out, const char* a_pText, size_t a_Length, size_t a_Limit) {
  char t_Escape[4];
  for (size_t i = 0; i < a_Length; ++i) {
    const size_t t_Size = EscapeByte(static_cast<unsigned char>(a_pText[i]), t_Escape);
    if (a_Out.size() + t_Size > a_Limit) return;
    a_Out.append(t_Escape, t_Size);
  }
}

size_t EscapeInto(char* a_pOut, size_t a_Room, const char* a_pText, size_t a_Length, size_t& a_Consumed) {
  size_t t_Written = 0;
  char t_Escape[4];
  for (a_Consumed = 0; a_Consumed < a_Length; ++a_Consumed) {
    const size_t t_Size = EscapeByte(static_cast<unsigned char>(a_pText[a_Consumed]), t_Escape);
    if (t_Written + t_Size > a_Room) break;
    memcpy(a_pOut + t_Written, t_Escape, t_Size);
    t_Written += t_Size;
  }
  return t_Written;
}

void FormatEscapedV(std::string& a_Out, size_t a_Limit, const char* a_pFormat, va_list a_Args) {
  const int t_Errno = errno;
  a_Out.clear();
  if (a_pFormat == nullptr) return;
  platform::ClassicLocaleScope t_Scope;
  // Most lines carry no control character at all: one vsnprintf.
  {
    char t_Text[2048];
    va_list t_Copy;
    va_copy(t_Copy, a_Args);
    const int t_Length = vsnprintf(t_Text, sizeof t_Text, a_pFormat, t_Copy);
    va_end(t_Copy);
    if (t_Length < 0) return;
    if (static_cast<size_t>(t_Length) < sizeof t_Text && !HasControl(t_Text, static_cast<size_t>(t_Length))) {
      a_Out.assign(t_Text, std::min(static_cast<size_t>(t_Length), a_Limit));
      return;
    }
  }
  va_list t_Args;
  va_copy(t_Args, a_Args);
  if (!CanRead(a_pFormat)) {
    // A format this reader does not take: the whole line is escaped.
    const int t_Length = vsnprintf(nullptr, 0, a_pFormat, t_Args);
    va_end(t_Args);
    if (t_Length <= 0) return;
    std::string t_Text(static_cast<size_t>(t_Length) + 1, '\0');
    va_copy(t_Args, a_Args);
    vsnprintf(t_Text.data(), t_Text.size(), a_pFormat, t_Args);
    va_end(t_Args);
    AppendEscaped(a_Out, t_Text.data(), static_cast<size_t>(t_Length), a_Limit);
    return;
  }
  // A line end at the end of the format is the writer's to make.
  const char* t_pEnd = a_pFormat + strlen(a_pFormat);
  while (t_pEnd > a_pFormat && (t_pEnd[-1] == '\n' || t_pEnd[-1] == '\r')) --t_pEnd;
  std::string t_Value;
  for (const char* p = a_pFormat; p < t_pEnd && a_Out.size() < a_Limit;) {
    if (*p != '%') {
      const char* t_pText = p;
      while (p < t_pEnd && *p != '%') ++p;
      AppendEscaped(a_Out, t_pText, static_cast<size_t>(p - t_pText), a_Limit);
      continue;
    }
    if (p[1] == '%') {
      a_Out += '%';
      p += 2;
      continue;
    }
    Conversion t_Conversion;
    p = ReadConversion(p, t_Conversion);
    t_Value.clear();
    AppendArgument(t_Value, t_Conversion, t_Args, t_Errno);
    if (t_Conversion.m_IsText) {
      AppendEscaped(a_Out, t_Value.data(), t_Value.size(), a_Limit);
    } else {
      a_Out.append(t_Value, 0, std::min(t_Value.size(), a_Limit - a_Out.size()));
    }
  }
  va_end(t_Args);
}
