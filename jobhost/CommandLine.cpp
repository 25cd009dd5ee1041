/*
 * Stateless checks of C strings that log nothing; null fails as a number or queue name but counts
 * as an empty log directory.
 */
#include "jobhost/CommandLine.h"

#include <cstring>

namespace jobhost {

namespace {

constexpr char kLongestLogFileName[] = "log4cpp.properties";

}  // namespace

bool ParseNumber(const char* a_pText, int32_t a_Min, int32_t a_Max, int32_t* a_pValue) {
  if (a_pText == nullptr || *a_pText == '\0') return false;
  int64_t t_Value = 0;
  for (const char* p = a_pText; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    t_Value = t_Value * 10 + (*p - '0');
    // Testing after each digit keeps the sum from overflowing: with a maximum of 1024, "99999" is
    // refused at 9999.
    if (t_Value > a_Max) return false;
  }
  if (t_Value < a_Min) return false;
  *a_pValue = static_cast<int32_t>(t_Value);
  return true;
}

bool IsQueueName(const char* a_pName) {
  if (a_pName == nullptr || *a_pName == '\0') return false;
  if (std::strcmp(a_pName, ".") == 0 || std::strcmp(a_pName, "..") == 0) return false;
  size_t t_Length = 0;
  for (const char* p = a_pName; *p != '\0'; ++p, ++t_Length) {
    // As unsigned values, bytes from 0x80 up pass; as negative chars they would fall below 0x20.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  }
  return t_Length <= kMaxQueueNameLength;
}

bool LogDirectoryFits(const char* a_pDirectory) {
  size_t t_Length = a_pDirectory != nullptr ? std::strlen(a_pDirectory) : 0;
  // The logging start-up adds the separator that a directory lacks.
  if (t_Length > 0 && a_pDirectory[t_Length - 1] != '/' && a_pDirectory[t_Length - 1] != '\\') ++t_Length;
  // The name counts 18 characters without its terminating zero, which leaves 4077 for the
  // directory and its separator.
  return t_Length + (sizeof kLongestLogFileName - 1) <= kMaxLogPathLength;
}

}  // namespace jobhost
