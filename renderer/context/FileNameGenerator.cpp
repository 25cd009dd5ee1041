/*
 * Splits an output file name into path, base name and extension, and builds page and layer names
 * from them by expanding a pattern of % fields. setFileName cuts one private copy of the name into
 * pieces, which the m_p pointers then refer to. nextPageName and nextLayerName move the counters
 * and call formatName, which parses the pattern and hands each field to appendField; texts and
 * numbers go on through appendFormatted. A field that fails makes the whole name null, so no
 * partial name gets out.
 */
#include "renderer/context/FileNameGenerator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// For "out/pic.png", page 7 gives "out/pic00007.png", and layer 2 of that page gives
// "out/pic00007:2.png".
const char* const FileNameGenerator::kPlainPattern = "%(path)%(basename)%05(page)%(?layer:)%(layer).%(ext)";
// The dash depends on the page number: page 7 gives "out/pic-00007.png" and page 0 gives
// "out/pic.png".
const char* const FileNameGenerator::kDashedPattern = "%(path)%(basename)%(?page:-)%05(page)%(?layer:)%(layer).%(ext)";

namespace {

// The path of a name without a directory: the current directory, which the
// pattern's own separator then follows.
char g_CurrentDirectory[] = "./";

bool IsAsciiLetter(char a_Char) { return (a_Char >= 'a' && a_Char <= 'z') || (a_Char >= 'A' && a_Char <= 'Z'); }
bool IsAsciiDigit(char a_Char) { return a_Char >= '0' && a_Char <= '9'; }

// The text is a slice of the pattern without an end of its own, hence the length. Setting bit 0x20
// folds ASCII letters to lower case; it is exact only when a_pWord consists of letters, as with
// the words used here.
bool EqualsNoCase(const char* a_pText, size_t a_Length, const char* a_pWord) {
  if (std::strlen(a_pWord) != a_Length) {
    return false;
  }
  for (size_t t_Index = 0; t_Index < a_Length; ++t_Index) {
    if ((a_pText[t_Index] | 0x20) != (a_pWord[t_Index] | 0x20)) {
      return false;
    }
  }
  return true;
}

// Field names match with case, unlike the condition words after '?': "%(PAGE)" adds nothing, while
// "%(?PAGE:-)" works.
bool Equals(const char* a_pText, size_t a_Length, const char* a_pWord) {
  return std::strlen(a_pWord) == a_Length && std::memcmp(a_pText, a_pWord, a_Length) == 0;
}

char ClosingBracket(char a_Open) {
  switch (a_Open) {
    case '(':
      return ')';
    case '<':
      return '>';
    case '[':
      return ']';
    case '{':
      return '}';
    default:
      return '\0';
  }
}

}  // namespace

void FileNameGenerator::setFileName(const char* a_pFileName, int32_t a_FirstPage) {
  // A null name is treated as an empty one.
  const char* t_pName = a_pFileName != nullptr ? a_pFileName : "";
  const size_t t_Length = std::strlen(t_pName);
  // One byte more than the name: a drive's path takes an end of its own.
  m_pNameCopy = std::make_unique<char[]>(t_Length + 2);
  char* t_pCopy = m_pNameCopy.get();
  std::memcpy(t_pCopy, t_pName, t_Length + 1);
  // Both separators are read; the names made are written with '/'.
  std::replace(t_pCopy, t_pCopy + t_Length, '\\', '/');

  char* t_pSeparator = std::strrchr(t_pCopy, '/');
  char* t_pBase;
  if (t_pSeparator != nullptr) {
    *t_pSeparator = '\0';
    // For a file in the root directory, such as "/pic.png", the path becomes empty, and the '/'
    // written after every path restores the name.
    m_pPath = t_pCopy;
    t_pBase = t_pSeparator + 1;
  } else if (IsAsciiLetter(t_pCopy[0]) && t_pCopy[1] == ':') {
    // A drive: the path keeps the letter and the colon, the rest is the base
    // name. The colon's place is reused for the path's end, so the base name
    // moves one place to the right first.
    std::memmove(t_pCopy + 3, t_pCopy + 2, t_Length - 1);
    // With "C:pic", the four bytes "pic" and its end have moved from index 2 to 3, filling the
    // extra byte, and index 2 now ends "C:".
    t_pCopy[2] = '\0';
    m_pPath = t_pCopy;
    t_pBase = t_pCopy + 3;
  } else {
    m_pPath = g_CurrentDirectory;
    t_pBase = t_pCopy;
  }
  m_pBaseName = t_pBase;
  m_pExtension = "";
  // The search for a dot starts at the second character, so ".profile" stays a base name without
  // extension; an empty base name has no second character to start from. "a.tar.gz" splits into
  // "a.tar" and "gz", and a final dot stays in the base name.
  if (t_pBase[0] != '\0') {
    char* t_pDot = std::strrchr(t_pBase + 1, '.');
    if (t_pDot != nullptr && t_pDot[1] != '\0') {
      *t_pDot = '\0';
      m_pExtension = t_pDot + 1;
    }
  }
  // Setting a new name on the same page lets the layer count go on; only a change of page restarts
  // it.
  if (m_Page != a_FirstPage) {
    m_Layer = 0;
  }
  m_Page = a_FirstPage;
}

const char* FileNameGenerator::nextPageName() {
  // The page moves on before the name is made, so the number given to setFileName is the one
  // before the first page named here.
  m_Page = FollowingPage(m_Page);
  m_Layer = 0;
  return formatName(m_Page, 0);
}

const char* FileNameGenerator::nextLayerName() {
  ++m_Layer;
  return formatName(m_Page, m_Layer);
}

const char* FileNameGenerator::formatName(int32_t a_Page, int32_t a_Layer) {
  m_Result = "";
  if (!isEnabled()) {
    return nullptr;
  }
  // A pattern set by the caller wins over both built-in ones, and m_Dashed then has no effect.
  const char* t_pPattern = m_pPattern != nullptr ? m_pPattern : (m_Dashed ? kDashedPattern : kPlainPattern);
  for (const char* t_p = t_pPattern; *t_p != '\0';) {
    if (*t_p != '%') {
      m_Result += *t_p++;
      continue;
    }
    ++t_p;
    if (*t_p == '%') {
      m_Result += '%';
      ++t_p;
      continue;
    }
    const char* t_pFlags = t_p;
    // The check for the end is needed because strchr also finds the terminating zero and would
    // carry the loop past the pattern.
    while (*t_p != '\0' && std::strchr("-+#0123456789*.", *t_p) != nullptr) {
      ++t_p;
    }
    const size_t t_FlagCount = static_cast<size_t>(t_p - t_pFlags);
    const char* t_pName = t_p;
    size_t t_NameLength = 0;
    if (const char t_Close = ClosingBracket(*t_p); t_Close != '\0') {
      t_pName = ++t_p;
      // Without a closing bracket the field name runs to the end of the pattern.
      while (*t_p != '\0' && *t_p != t_Close) {
        ++t_p;
      }
      t_NameLength = static_cast<size_t>(t_p - t_pName);
      if (*t_p != '\0') {
        ++t_p;
      }
    } else if (*t_p != '\0') {
      // Without brackets the first character is taken whatever it is, then letters and digits.
      // "%?page:-" therefore ends before its colon and adds nothing, so conditions need brackets.
      ++t_p;
      while (IsAsciiLetter(*t_p) || IsAsciiDigit(*t_p)) {
        ++t_p;
      }
      t_NameLength = static_cast<size_t>(t_p - t_pName);
    }
    if (!appendField(t_pFlags, t_FlagCount, t_pName, t_NameLength, a_Page, a_Layer)) {
      m_Result = "";
      return nullptr;
    }
  }
  return m_Result;
}

bool FileNameGenerator::appendField(const char* a_pFlags, size_t a_FlagCount, const char* a_pName, size_t a_NameLength,
                                    int32_t a_Page, int32_t a_Layer) {
  if (a_NameLength > 0 && a_pName[0] == '?') {
    // The first colon splits condition and text, so later colons belong to the text. An empty text
    // stands for the colon itself, which is how the built-in patterns put ':' before a layer.
    const char* t_pColon = static_cast<const char*>(std::memchr(a_pName, ':', a_NameLength));
    if (t_pColon == nullptr) {
      return true;
    }
    const char* t_pCondition = a_pName + 1;
    const size_t t_ConditionLength = static_cast<size_t>(t_pColon - t_pCondition);
    const bool t_Holds = (EqualsNoCase(t_pCondition, t_ConditionLength, "page") && a_Page != 0) ||
                         (EqualsNoCase(t_pCondition, t_ConditionLength, "layer") && a_Layer != 0) ||
                         (EqualsNoCase(t_pCondition, t_ConditionLength, "ext") && *m_pExtension != '\0');
    if (t_Holds) {
      const size_t t_TextLength = a_NameLength - static_cast<size_t>(t_pColon + 1 - a_pName);
      if (t_TextLength == 0) {
        m_Result += ':';
      } else {
        for (size_t t_Index = 0; t_Index < t_TextLength; ++t_Index) {
          m_Result += t_pColon[1 + t_Index];
        }
      }
    }
    return true;
  }
  if (Equals(a_pName, a_NameLength, "path")) {
    if (!appendFormatted(a_pFlags, a_FlagCount, 's', m_pPath, 0)) {
      return false;
    }
    m_Result += '/';
    return true;
  }
  if (Equals(a_pName, a_NameLength, "basename")) {
    return appendFormatted(a_pFlags, a_FlagCount, 's', m_pBaseName, 0);
  }
  if (Equals(a_pName, a_NameLength, "ext")) {
    return appendFormatted(a_pFlags, a_FlagCount, 's', m_pExtension, 0);
  }
  if (Equals(a_pName, a_NameLength, "page")) {
    // Page 0 means no page: the field is left out and counts as a success, not as a failure.
    return a_Page == 0 || appendFormatted(a_pFlags, a_FlagCount, 'd', nullptr, a_Page);
  }
  if (Equals(a_pName, a_NameLength, "layer")) {
    return a_Layer == 0 || appendFormatted(a_pFlags, a_FlagCount, 'd', nullptr, a_Layer);
  }
  // An unknown field name adds nothing and does not spoil the rest of the name.
  return true;
}

// The pattern's flags and one conversion make the only format; the name's
// parts are always arguments. The flags must read as C's flags, width and
// precision ('*' would read an argument that is not there); a text takes only
// the '-' flag.
bool FileNameGenerator::appendFormatted(const char* a_pFlags, size_t a_FlagCount, char a_Conversion,
                                        const char* a_pText, int32_t a_Number) {
  char t_Format[24];
  // The 3 covers '%', the conversion and the end, so up to 21 flag characters fit.
  if (a_FlagCount + 3 > sizeof(t_Format)) {
    return false;
  }
  size_t t_At = 0;
  const char* t_pAllowedFlags = a_Conversion == 's' ? "-" : "-+#0";
  while (t_At < a_FlagCount && std::strchr(t_pAllowedFlags, a_pFlags[t_At]) != nullptr) {
    ++t_At;
  }
  // For a text a leading 0 of the width would be C's undefined 0 flag.
  if (a_Conversion == 's' && t_At < a_FlagCount && a_pFlags[t_At] == '0') {
    return false;
  }
  while (t_At < a_FlagCount && IsAsciiDigit(a_pFlags[t_At])) {
    ++t_At;
  }
  if (t_At < a_FlagCount && a_pFlags[t_At] == '.') {
    ++t_At;
    while (t_At < a_FlagCount && IsAsciiDigit(a_pFlags[t_At])) {
      ++t_At;
    }
  }
  // Anything left over is out of order: "-10.3" is read to its end, while "5-" stops at the '-'
  // and "*" at once.
  if (t_At != a_FlagCount) {
    return false;
  }
  t_Format[0] = '%';
  // Flags "05" with 'd' make "%05d", which turns page 7 into "00007".
  std::memcpy(t_Format + 1, a_pFlags, a_FlagCount);
  t_Format[a_FlagCount + 1] = a_Conversion;
  t_Format[a_FlagCount + 2] = '\0';
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int t_Written = a_Conversion == 's' ? std::snprintf(m_Scratch, sizeof(m_Scratch), t_Format, a_pText)
                                            : std::snprintf(m_Scratch, sizeof(m_Scratch), t_Format, a_Number);
#pragma GCC diagnostic pop
  // snprintf returns the length the full text needs, so a value at or above the buffer size means
  // it was cut. Such a name is refused, since a shortened one could match another file.
  if (t_Written < 0 || static_cast<size_t>(t_Written) >= sizeof(m_Scratch)) {
    return false;
  }
  m_Result += m_Scratch;
  return true;
}
