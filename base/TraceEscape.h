// Texts as trace and log lines carry them: every line is one line the system
// wrote. Control characters (0x00-0x1F, 0x7F) in a value (a name, a path, a
// property value, a text from a peer) are written as \r, \n, \t or \xHH;
// every other byte stays as it is, so code-page texts keep their bytes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Appends a_pText[0, a_Length) escaped, but never beyond a_Limit bytes of
// a_Out: an escape that does not fit whole is left out with the rest.
void AppendEscaped(std::string& a_Out, const char* a_pText, size_t a_Length, size_t a_Limit = SIZE_MAX);

// Escapes as much of a_pText[0, a_Length) as fits whole into a_pOut (a_Room
// bytes, no terminating zero); answers the bytes written and sets
// a_Consumed to the input bytes they stand for. Allocates nothing.
size_t EscapeInto(char* a_pOut, size_t a_Room, const char* a_pText, size_t a_Length, size_t& a_Consumed);

// vsnprintf under the "C" locale, escaped: control characters in the texts
// that conversions produce (%s, %c, %m) and in the format's own text alike,
// except that a line end closing the format is left out (the writer ends
// the line). The result is cut at a_Limit bytes.
void FormatEscapedV(std::string& a_Out, size_t a_Limit, const char* a_pFormat, va_list a_Args)
    __attribute__((format(printf, 3, 0)));
