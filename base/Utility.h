// Free functions of the base library: system error texts, date texts, number
// texts with digit grouping, rounding, angle and floating-point comparisons,
// hex and binary texts, pattern search and the UCS-2 to Windows-1252
// conversion. Texts are 8-bit; CEString results belong to the caller.
#pragma once

#include <cstdint>
#include <ctime>

#include "base/CEString.h"

class CEPathString;

// The system's text for an error code, at most 256 characters; "Kein
// Fehlertext" when the system has none.
CEString GetSystemErrorText(uint32_t a_ErrorCode);
// 1 on the Windows 9x platform; never on this one.
int32_t IsWindows9x();

// Temporary files: each call creates a new, empty file of a unique name
// ("<prefix>XXXXXX.tmp"), exclusively and with mode 0600. Its content is
// written through the open descriptor that comes back in *a_pDescriptor
// (platform/TempFile.h writes and closes it), never by opening the name
// again; without a descriptor pointer the file is closed at once.
// In the directory of a_Path with the prefix "~zb"; a_Path then holds the
// new file's name. 1 on success, else 0.
int32_t CreateTempFileName(CEPathString& a_Path, int* a_pDescriptor = nullptr);
// In the temporary directory with the given prefix; the name goes into the
// buffer of a_Size bytes (a name that does not fit is a failure, and the
// file is removed again). Failures write a warning and give 0.
int32_t CreateTempFileNameInTempDir(char* a_pBuffer, uint32_t a_Size, const char* a_pPrefix,
                                    int* a_pDescriptor = nullptr);

// The file a_pName found along the work-space directories of a_pList
// (separated by ';'): the name itself for a URL, a drive or a rooted path;
// else the first directory but the last where it exists, else the last
// directory joined with the name, untested. Each step writes a trace line.
CEString FindWorkSpaceFile(const char* a_pList, const char* a_pName);

// Dates from a broken-down time (month 0-11, years since 1900).
CEString FormatIsoDate(const struct tm& a_Time);
// The current local time with its UTC offset: "...T07:08:09+02:00", or
// "Z00:00" for an offset of 0.
CEString FormatIsoDateNow();
CEString FormatPdfDate(const struct tm& a_Time);
// "D:YYYYMMDDHHMMSS+HH'MM'" for the given local time (the current one when
// null), with the offset that local time has. Always 1.
int32_t FormatPdfDateWithOffset(CEString& a_Result, const struct tm* a_pTime);

// The format with its first two "%s" filled with the texts (a null one as
// "(null)") and "%%" as '%'; everything else is copied, a stray '%' or a
// further "%s" too. For message formats of file and path errors, whose texts
// hold names that printf must never see as directives.
CEString FillFormat(const char* a_pFormat, const char* a_pFirst, const char* a_pSecond);

// A copy upper-cased through the Windows-1252 case table.
CEString MakeUpperText(const char* a_pText);
// The first position in [start, end) where the whole pattern lies within the
// range; null when there is none.
const char* FindPattern(const char* a_pStart, const char* a_pEnd, const char* a_pPattern);
// The first position from start down to just above the bound where the
// pattern matches; the pattern is compared in full behind each position.
const char* FindPatternBackward(const char* a_pStart, const char* a_pLowerBound, const char* a_pPattern);

// The value with a_Decimals decimals, the decimal character and, when it is
// not 0, thousand characters between groups of three integer digits; at most
// a_Size - 1 characters and a zero byte. Answers the characters written (0
// and nothing written for a size below 1), or -1 for a value whose text
// does not fit the work buffer (the output untouched).
int32_t FormatNumber(char* a_pBuffer, int32_t a_Size, int32_t a_Decimals, double a_Value, char a_DecimalChar,
                     char a_ThousandChar);
int32_t FormatWholeNumber(char* a_pBuffer, int32_t a_Size, int32_t a_Value);
double RoundToDigits(double a_Value, int32_t a_Digits);
// b - a in degrees, in [-180, 180].
double AngleDifference(double a_A, double a_B);
int32_t DoubleEquals(double a_A, double a_B);
int32_t AbsoluteValue(int32_t a_Value);

// Two lower-case hex digits per byte and a zero byte; answers the position of
// that zero byte (the output itself when nothing is written).
char* HexEncode(char* a_pOutput, const unsigned char* a_pBytes, int32_t a_Count);
// In place: (length + 1) / 2 bytes at the buffer's start and a zero byte.
// An odd length takes a missing last digit as 0.
void HexDecode(char* a_pBuffer, int32_t a_HexLength);
void HexDecode(unsigned char* a_pOutput, const char* a_pHex, int32_t a_HexLength);
// "0000" to "1111" for the low four bits of the value.
const char* GetNibbleBits(int32_t a_Value);
// Up to a_Count UCS-2 units into Windows-1252 bytes ('?' where there is
// none); a unit 0 is copied and ends the conversion. Answers the output.
char* Ucs2ToAnsi(char* a_pOutput, const char16_t* a_pUnits, int32_t a_Count);
